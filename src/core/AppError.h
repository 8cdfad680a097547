#pragma once

#include <QString>
#include <exception>
#include <string>

// The one error type of the program: it carries the message the error box shows.
// Expected misses (not recognised, not found, company missing) are flow, never an AppError.
class AppError : public std::exception {
public:
    explicit AppError(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

    const QString &message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};
