#pragma once
// Fake names without any outside service: well-known artists and titles are
// swapped for parodies; an untouched name takes the next name of the run's stock.

#include "core/names/name_stock.h"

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
QString auto_fake_name(const QString& name, NameStock& stock);

}  // namespace quillory
