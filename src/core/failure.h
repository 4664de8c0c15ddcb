#pragma once
// Failures raised inside a job: each job turns the description into "Error: …".

#include <QString>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quillory {

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& description)
        : std::runtime_error(description.toStdString()) {}

    QString description() const { return QString::fromUtf8(what()); }
};

// The description of the last system call's failure; call it first thing after the call.
inline QString system_error() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The human-readable description of any exception, for "Error: …" and fallback lines.
inline QString describe(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace quillory
