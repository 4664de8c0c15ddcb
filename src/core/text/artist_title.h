#pragma once
// A track name is "artist - title"; the first " - " separates the two.

#include <QString>
#include <optional>

namespace quillory::text {

inline const QString ARTIST_TITLE_SEPARATOR = QStringLiteral(" - ");

struct ArtistTitle {
    QString artist, title;
};

// Artist and title at the first separator, untrimmed; nullopt when there is none.
std::optional<ArtistTitle> split_artist_title(const QString& name);

}  // namespace quillory::text
