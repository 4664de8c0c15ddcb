#pragma once
// Texts in failure messages as readable UTF-8 rather than gtest's bytes of a QString.
// QString lives in the global namespace, so its printer must too.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
