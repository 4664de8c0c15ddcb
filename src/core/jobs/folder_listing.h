#pragma once
// A folder's entries and the targets of its links, and paths between Qt's text and the file
// system's bytes for the std::filesystem calls that Qt has no form of.

#include "core/names/link_name.h"

#include <QList>
#include <QString>
#include <filesystem>
#include <optional>

namespace quillory {

std::filesystem::path native_path(const QString& path);
QString from_native(const std::filesystem::path& path);

// What the folder holds, in the order the file system lists it, with the stored target of
// every link; nullopt when the folder cannot be listed.
std::optional<QList<FolderEntry>> list_folder(const QString& dir);

// A link's stored target as an absolute path without "." or ".." (a relative target counts
// from the link's folder).
QString resolved_target(const QString& link_dir, const QString& stored);

// The stored target of a link as an absolute path without "." or ".." (a relative target
// counts from the link's folder); nullopt when the path is no link.
std::optional<QString> link_target_of(const QString& link);

}  // namespace quillory
