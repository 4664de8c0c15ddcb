#pragma once
// Where Traktor keeps its play histories.

#include <QString>
#include <optional>

namespace quillory::ui {

// "~/Documents/Native Instruments/Traktor <version>/History" of the version folder whose
// path sorts last as text (so "3.9.2" wins over "3.10.0"); absent when no version
// folder holds a History folder. Failures count as absent.
std::optional<QString> find_traktor_history_folder();

}  // namespace quillory::ui
