#include "SaveDocument.h"

#include "core/AppError.h"
#include "db/DbQuery.h"
#include "db/WaitControl.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

AppError cannotCreate(const QString &path, int error)
{
    return AppError(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// A temporary file beside the target, removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(const QString &target)
    {
        QByteArray pattern = QFile::encodeName(target) + ".XXXXXX";
        fd_ = ::mkstemp(pattern.data());
        if (fd_ >= 0)
            name_ = pattern;
    }
    ~TempFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }
    int fd() const { return fd_; }
    // Renames into place; the errno on failure, else 0. The file stays open on another
    // descriptor: closing the one written through is where a delayed write error shows.
    int commit(const QString &target)
    {
        const int kept = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (kept < 0)
            return errno;
        const int rc = ::close(fd_);
        fd_ = kept;
        if (rc != 0)
            return errno;
        if (::rename(name_.constData(), QFile::encodeName(target).constData()) != 0)
            return errno;
        name_.clear();
        return 0;
    }
    // The open file, for the caller to keep.
    SharedFile release()
    {
        const int fd = fd_;
        fd_ = -1;
        return std::make_shared<const FileHandle>(fd);
    }

private:
    int fd_ = -1;
    QByteArray name_;
};

}   // namespace

SharedFile saveDocument(const DbQuery &query, const QString &path)
{
    if (query.eof() || query.isNull("obsah"))
        return nullptr;
    TempFile file(path);
    if (file.fd() < 0)
        throw cannotCreate(path, errno);
    // mkstemp makes the file the user's own (0600), and so it stays: in a program folder shared
    // by several users, nobody else reads the documents.
    query.streamBlob("obsah", [&](const char *data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(file.fd(), data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    });
    // Work that has been abandoned meanwhile leaves the target alone; once the abandoning thread
    // has cancelled it, the rename can no longer happen.
    int error = 0;
    const auto commit = [&] { error = file.commit(path); };
    if (WaitControl *control = WaitControl::current()) {
        if (!control->unlessCancelled(commit))
            throw AppError(QStringLiteral("The document \"%1\" was abandoned").arg(path));
    } else {
        commit();
    }
    if (error)
        throw cannotCreate(path, error);
    return file.release();
}
