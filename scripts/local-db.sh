#!/usr/bin/env bash
# A local MariaDB server with the sample data of the tests (tests/data), for the demo.
#
#   scripts/local-db.sh [start] <folder> [port] [--big]
#       Starts the server kept in <folder> (made and seeded on first use) on 127.0.0.1 and the
#       given or a free port, and prints the port. --big adds the 50 MiB invoice when seeding.
#   scripts/local-db.sh stop <folder>
#       Stops it (SIGTERM, SIGKILL after 30 s). The data stay in <folder> for the next start.
#
# One server holds the directory `brinol` and both company databases; the `firmy` rows of
# Firma A (27082440) and Firma B (25596641) point at this server. Settings for the demo,
# section [LogOn]: IP=127.0.0.1, SQLport=<port>, User=aujczrwpung, Database=brinol, and the
# directory password of tests/data/brinol.sql; section [TForm4]: Edit1_Text=27082440.
# Root has no password and is allowed in only over the socket in <folder>. The server offers TLS
# with a certificate for 127.0.0.1 and localhost, issued by the throw-away authority
# <folder>/tls/ca.pem (SslCa for the modes that check it).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
seeds="$here/../tests/data"

usage() {
    sed -n '3,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

find_program() {
    local p
    for p in "$@"; do
        if [[ $p == /* ]]; then
            [[ -x $p ]] && { echo "$p"; return 0; }
        elif command -v "$p" >/dev/null 2>&1; then
            command -v "$p"
            return 0
        fi
    done
    echo "local-db: none of $* found (scripts/install-deps.sh installs them)" >&2
    return 1
}

# A loopback port nothing answers on.
free_port() {
    local port
    for _ in $(seq 200); do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "local-db: no free port found" >&2
    return 1
}

server_pid() {
    local pid
    pid=$(cat "$folder/mysqld.pid" 2>/dev/null) || return 1
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    grep -qaE 'mariadbd|mysqld' "/proc/$pid/cmdline" 2>/dev/null || return 1
    echo "$pid"
}

client() {
    "$client_program" --no-defaults --default-character-set=utf8mb4 -uroot --socket="$socket" "$@"
}

innodb=(--innodb-buffer-pool-size=8M --innodb-log-file-size=4M --innodb-use-native-aio=0)

start() {
    local port="" big=0 arg
    for arg in "$@"; do
        case $arg in
            --big) big=1 ;;
            *) if [[ -z $port ]]; then port=$arg; else usage; fi ;;
        esac
    done
    if [[ -n $port && ! $port =~ ^[0-9]+$ ]]; then
        echo "local-db: port must be a number: $port" >&2
        exit 2
    fi

    # The root socket lies here: keep other users out of a folder we make.
    if [[ ! -d $folder ]]; then
        mkdir -p "$folder"
        chmod 700 "$folder"
    fi
    if server_pid >/dev/null; then
        if [[ -n $port && $port != "$(cat "$folder/port")" ]]; then
            echo "local-db: already running on port $(cat "$folder/port")" >&2
            exit 1
        fi
        cat "$folder/port"
        return 0
    fi

    local server install
    # The server runs as the user who starts it (root in CI, a session's own user elsewhere).
    local run_as
    run_as=$(id -un)
    server=$(find_program /usr/sbin/mariadbd mariadbd /usr/sbin/mysqld mysqld)
    client_program=$(find_program mariadb mysql)
    socket="$folder/mysqld.sock"
    if (( ${#socket} >= 100 )); then
        socket="/tmp/mv-local-db-$(printf '%s' "$folder" | md5sum | cut -c1-12).sock"
    fi

    local fresh=0
    if [[ ! -f $folder/data/seeded ]]; then
        install=$(find_program mariadb-install-db mysql_install_db)
        rm -rf "$folder/data"
        if ! "$install" --no-defaults --auth-root-authentication-method=normal --skip-test-db \
                --skip-name-resolve --user="$run_as" --datadir="$folder/data" "${innodb[@]}" \
                >"$folder/install.log" 2>&1; then
            tail -20 "$folder/install.log" >&2
            exit 1
        fi
        fresh=1
    fi

    bash "$here/make-certificates.sh" ca "$folder/tls"
    bash "$here/make-certificates.sh" server "$folder/tls" server 127.0.0.1 localhost
    local tls=(--ssl-ca="$folder/tls/ca.pem" --ssl-cert="$folder/tls/server.pem" --ssl-key="$folder/tls/server.key")

    [[ -n $port ]] || port=$(free_port)
    "$server" --no-defaults --user="$run_as" --datadir="$folder/data" --tmpdir="$folder" \
        --pid-file="$folder/mysqld.pid" --socket="$socket" --bind-address=127.0.0.1 --port="$port" \
        --skip-log-bin --skip-name-resolve --max-allowed-packet=128M "${innodb[@]}" "${tls[@]}" \
        >>"$folder/server.log" 2>&1 </dev/null &
    local started=$!

    for _ in $(seq 600); do
        if client -e 'SELECT 1' >/dev/null 2>&1; then
            break
        fi
        if ! kill -0 "$started" 2>/dev/null; then
            echo "local-db: the server ended at start:" >&2
            tail -20 "$folder/server.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    if ! client -e 'SELECT 1' >/dev/null 2>&1; then
        echo "local-db: the server did not become ready:" >&2
        tail -20 "$folder/server.log" >&2
        kill -KILL "$started" 2>/dev/null || true
        exit 1
    fi

    if (( fresh )); then
        local dead
        dead=$(free_port)
        while [[ $dead == "$port" ]]; do dead=$(free_port); done
        {
            echo "DELETE FROM mysql.global_priv WHERE user = '' OR (user = 'root' AND host <> 'localhost');"
            echo "FLUSH PRIVILEGES;"
            echo "SET @port_same = '$port', @port_second = '$port', @port_dead = '$dead';"
            cat "$seeds/brinol.sql" "$seeds/firma_a.sql" "$seeds/company.sql"
            if (( big )); then cat "$seeds/company_big.sql"; fi
            cat "$seeds/firma_b.sql" "$seeds/company.sql"
        } | client
        touch "$folder/data/seeded"
    elif [[ -f $folder/port && $(cat "$folder/port") != "$port" ]]; then
        # The companies of this server follow it to its new port.
        client -e "UPDATE brinol.firmy SET port = '$port' WHERE port = '$(cat "$folder/port")'"
    fi
    echo "$port" >"$folder/port"
    echo "$socket" >"$folder/socket"
    echo "$port"
}

stop() {
    local pid
    if ! pid=$(server_pid); then
        echo "local-db: no server running in $folder" >&2
        return 0
    fi
    kill -TERM "$pid"
    for _ in $(seq 300); do
        [[ -d /proc/$pid ]] || break
        sleep 0.1
    done
    if [[ -d /proc/$pid ]]; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    local socket
    socket=$(cat "$folder/socket" 2>/dev/null || true)
    if [[ $socket == /tmp/mv-local-db-* ]]; then rm -f "$socket"; fi
}

case ${1:-} in
    stop)
        [[ $# -eq 2 ]] || usage
        folder=$(realpath -m "$2")
        stop
        ;;
    start)
        [[ $# -ge 2 ]] || usage
        folder=$(realpath -m "$2")
        shift 2
        start "$@"
        ;;
    "" | -h | --help) usage ;;
    *)
        folder=$(realpath -m "$1")
        shift
        start "$@"
        ;;
esac
