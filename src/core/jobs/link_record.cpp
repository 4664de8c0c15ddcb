/*
 * Turns a link record into JSON text and back. Reading is strict: the text is parsed, then each
 * member is checked for its type and each path for its form, and the first mismatch throws
 * Failure. A caller therefore gets a whole record or none, never a partial list of links.
 */
#include "core/jobs/link_record.h"

#include "core/failure.h"
#include "core/jobs/folder_listing.h"
#include "core/text/utf8_file.h"

#include <QDir>
#include <nlohmann/json.hpp>

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) { return text.toStdString(); }

QString string_member(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        throw Failure(QStringLiteral("not a link record: \"%1\" is missing or no text").arg(QLatin1String(name)));
    return QString::fromStdString(it->get<std::string>());
}

// A record names links and targets by clean absolute paths: anything else could lead a
// clean-up to a path the mockup never made.
QString absolute_member(const Json& object, const char* name) {
    const QString path = string_member(object, name);
    // "/music/../a.mp3" cleans to "/a.mp3" and "/music/" to "/music", so both are refused, as is a
    // relative path.
    if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path)
        throw Failure(QStringLiteral("not a link record: \"%1\" is no absolute path").arg(path));
    return path;
}

}  // namespace

QString link_record_text(const LinkRecord& record) {
    Json links = Json::array();
    for (const RecordedLink& link : record.links)
        links.push_back(Json{{"link", utf8(link.link)}, {"target", utf8(link.target)}});
    // The ordered JSON type writes members in the order given here, so the short ones stand ahead
    // of the long list of links.
    const Json json{{"history", utf8(record.history)}, {"complete", record.complete}, {"links", std::move(links)}};
    return QString::fromStdString(json.dump(2)) + QLatin1Char('\n');
}

LinkRecord parse_link_record(const QString& text) {
    Json json;
    try {
        json = Json::parse(utf8(text));
    } catch (const Json::exception& e) {
        // Turns the JSON library's exception into a Failure, the only type that read_link_record
        // catches to add the path.
        throw Failure(QStringLiteral("not a link record: ") + QString::fromUtf8(e.what()));
    }
    if (!json.is_object()) throw Failure(QStringLiteral("not a link record: no JSON object"));
    LinkRecord record{string_member(json, "history"), {}};
    // Without this member the record keeps its default, true. A value such as 1 or "true" is
    // refused rather than converted.
    if (const auto complete = json.find("complete"); complete != json.end()) {
        if (!complete->is_boolean()) throw Failure(QStringLiteral("not a link record: \"complete\" is no true or false"));
        record.complete = complete->get<bool>();
    }
    const auto links = json.find("links");
    if (links == json.end() || !links->is_array()) throw Failure(QStringLiteral("not a link record: \"links\" is no list"));
    record.links.reserve(static_cast<qsizetype>(links->size()));
    for (const Json& link : *links) {
        if (!link.is_object()) throw Failure(QStringLiteral("not a link record: a link is no JSON object"));
        // One bad path rejects the whole record, including the links already read.
        record.links.append({absolute_member(link, "link"), absolute_member(link, "target")});
    }
    return record;
}

LinkRecord read_link_record(const QString& path) {
    const QString text = read_utf8_file(path);  // its failures name the path already
    try {
        return parse_link_record(text);
    } catch (const Failure& e) {
        // The parser sees only text, so the file's path is put in front here.
        throw Failure(path + QStringLiteral(": ") + e.description());
    }
}

// Compares the paths as text, so the recorded target must be spelled just as link_target_of gives
// it.
bool still_recorded(const RecordedLink& link) { return link_target_of(link.link) == link.target; }

}  // namespace quillory
