#pragma once
// The asking of an AI service for a set's fake names: in parts, streamed, retried.

#include "core/ai/ai_services.h"
#include "core/cancel.h"
#include "core/log.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quillory {

// The service's name for each track, in track order; nullopt for a track without one.
// progress hears how many names have arrived, of how many asked, on the asking thread.
// The tracks go out in up to MAX_PARTS parts of at least MIN_PART_NAMES, several at once
// (all of them once the service speaks HTTP/2, else six), each streamed, numbered and placed by number. A part that the
// service is busy with is asked again as it asks (429 after its retry-after or retryDelay,
// 500/503/529 and an overloaded stream after a backoff from one second), at most three
// tries, each wait logged once and the wait on the service said again after it. Tracks whose number is missing, repeated or merged into
// another's are asked once more; those still without a name, and the tracks of a part that
// failed, are logged in one line each. Every text of the service passes without_key.
// Throws Failure (Declined for a refusal) when no part got an answer or the key cannot be
// sent, Cancelled once the cancel is requested (seen within a tenth of a second). A job
// without an AI service never loads TLS.
QList<std::optional<QString>> ask_for_names(AiService service, const QStringList& real_names, const JobLog& log,
                                            const ProgressFn& progress = {}, const Cancel& cancel = {});

inline constexpr int MIN_PART_NAMES = 10;
inline constexpr int MAX_PARTS = 12;

// For tests only: the longest silence of the service, while connecting and between events (45 s).
void set_transfer_timeout_for_tests(int ms);

// For tests only: the time for the whole answer before its growth with the names (90 s).
void set_answer_deadline_for_tests(int ms);

// For tests only: every wait before trying again lasts this long instead (the log still
// says the wait asked for); a negative value restores the real waits.
void set_retry_pause_for_tests(int ms);

}  // namespace quillory
