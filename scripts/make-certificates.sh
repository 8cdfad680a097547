#!/usr/bin/env bash
# Throw-away TLS certificates for a database server of the demo or the tests.
#
#   scripts/make-certificates.sh ca <folder>
#       Makes the certificate authority <folder>/ca.pem (key ca.key) unless it is there.
#   scripts/make-certificates.sh server <folder> <name> <host>...
#       Makes <folder>/<name>.pem (key <name>.key), issued by <folder>/ca.pem for the given host
#       names and IP addresses, unless it is there.
#
# Keys are P-256 and readable by their owner only; certificates are valid for 30 days.
set -euo pipefail

usage() {
    sed -n '4,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

[[ $# -ge 2 ]] || usage
command=$1
folder=$2
mkdir -p "$folder"
umask 077
key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)

case $command in
    ca)
        [[ $# -eq 2 ]] || usage
        [[ -f $folder/ca.pem ]] && exit 0
        openssl req -x509 "${key[@]}" -keyout "$folder/ca.key" -out "$folder/ca.pem.new" -days 30 \
            -subj "/CN=mirvaklon test authority $RANDOM" \
            -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
            2>/dev/null
        mv "$folder/ca.pem.new" "$folder/ca.pem"
        ;;
    server)
        [[ $# -ge 4 ]] || usage
        name=$3
        shift 3
        [[ -f $folder/$name.pem ]] && exit 0
        names=()
        for host in "$@"; do
            if [[ $host =~ ^[0-9.]+$ || $host == *:* ]]; then names+=("IP:$host"); else names+=("DNS:$host"); fi
        done
        san=$(IFS=,; echo "${names[*]}")
        openssl req "${key[@]}" -keyout "$folder/$name.key" -out "$folder/$name.csr" -subj "/CN=$1" 2>/dev/null
        printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" \
            >"$folder/$name.ext"
        openssl x509 -req -in "$folder/$name.csr" -CA "$folder/ca.pem" -CAkey "$folder/ca.key" \
            -CAcreateserial -days 30 -extfile "$folder/$name.ext" -out "$folder/$name.pem.new" 2>/dev/null
        rm -f "$folder/$name.csr" "$folder/$name.ext"
        mv "$folder/$name.pem.new" "$folder/$name.pem"
        ;;
    *) usage ;;
esac
