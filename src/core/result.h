#pragma once
// The one way an engine function that can fail tells its caller so: a Result holds the value,
// or the reason in the words a user reads. Inside a job, code deep in the work may throw
// Failure instead; the job's outermost level turns it into "Error: …" (core/jobs/job_guard.h).

#include <QString>
#include <utility>
#include <variant>

namespace quillory {

// Why something could not be done, said for the user.
struct Reason {
    QString text;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Reason why) : v_(std::in_place_index<1>, std::move(why)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& operator*() const& { return std::get<0>(v_); }
    T&& operator*() && { return std::get<0>(std::move(v_)); }
    const T* operator->() const { return &std::get<0>(v_); }
    const QString& reason() const { return std::get<1>(v_).text; }
    T value_or(T fallback) const { return ok() ? std::get<0>(v_) : std::move(fallback); }

private:
    std::variant<T, Reason> v_;
};

// Work that gives nothing back: done, or the reason it could not be.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Reason why) : why_(std::move(why)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& reason() const { return why_.text; }

private:
    Reason why_;
    bool failed_ = false;
};

}  // namespace quillory
