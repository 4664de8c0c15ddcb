#pragma once
// Where the files shipped with the program lie.

#include <QString>
#include <optional>

namespace quillory {

// Contents/Resources of the macOS application bundle whose Contents/MacOS is app_dir;
// nullopt when app_dir is not inside a bundle, i.e. the program runs unpackaged.
std::optional<QString> bundle_resource_folder(const QString& app_dir);

// The bundle's resource folder when the program runs packaged, else the program's own folder.
QString resource_folder();

// Path of a file shipped with the program: Contents/Resources of the app bundle when
// running packaged on macOS, otherwise the folder that holds the program itself.
QString resource_path(const QString& filename);

}  // namespace quillory
