#pragma once
// Fake names without any outside service: well-known artists and titles are
// swapped for parodies; an untouched name takes the next unused name of the
// caller's pool, or is marked " (alt)".

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quillory {

using SwapTable = QList<QPair<QString, QString>>;  // (real text, fake text); first match wins

extern const SwapTable ARTIST_SWAPS;
extern const SwapTable TITLE_SWAPS;

// `name` is expected to be cleaned already; the result is not cleaned again.
// Pool entries handed out are added to `used`, so each goes out at most once per run.
QString auto_fake_name(const QString& name, const QStringList* fallback_pool = nullptr,
                       QSet<QString>* used = nullptr);

}  // namespace quillory
