#pragma once
// A request to give up, made on the window thread and seen by a job's worker: copies share
// one flag, so the window keeps one and the job's request carries the other.

#include "core/failure.h"

#include <atomic>
#include <memory>

namespace quillory {

class Cancel {
public:
    void request() const { flag_->store(true); }
    bool requested() const { return flag_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};

// Raised where a cancelled request stops.
class Cancelled : public Failure {
public:
    Cancelled() : Failure(QStringLiteral("cancelled")) {}
};

}  // namespace quillory
