#include "core/names/name_dispatcher.h"

#include "core/ai/ai_answers.h"
#include "core/ai/ai_clients.h"
#include "core/ai/ai_prompt.h"
#include "core/failure.h"
#include "core/names/remixers.h"
#include "core/names/sanitize.h"
#include "core/names/swap_names.h"
#include "core/text/text.h"
#include "core/text/utf8_file.h"

#include <QFileInfo>
#include <QSet>

namespace quillory {

namespace {

// An AI method never fails as a whole: a track without the service's name, or a whole answer
// that failed, takes the swap rules. A cancel is no failure: it ends the method.
QStringList ai_names(bool claude, const QStringList& raw_names, const QStringList& real_names, const JobLog& log,
                     NameStock& stock, const Cancel& cancel) {
    const AiService which = claude ? AiService::claude : AiService::gemini;
    const QString service = service_name(which);
    log(QStringLiteral("asking %1 for fake names...").arg(service), LogTag::normal);
    log.waiting(service);
    QList<std::optional<QString>> asked;
    try {
        asked = ask_for_names(which, raw_names, log, log.progress(QStringLiteral("names")), cancel);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        if (dynamic_cast<const Declined*>(&e))  // a refusal is the service's answer, not its failure
            log(QStringLiteral("%1 %2 — falling back to auto.").arg(service, describe(e)), LogTag::warn);
        else
            log(QStringLiteral("%1 failed: %2 — falling back to auto.").arg(service, describe(e)), LogTag::warn);
        asked = QList<std::optional<QString>>(real_names.size());
    }
    QStringList names;
    names.reserve(real_names.size());
    for (qsizetype i = 0; i < real_names.size(); ++i) {
        if (i >= asked.size() || !asked.at(i)) {
            names << auto_fake_name(real_names.at(i), stock);
            continue;
        }
        // Only Claude tends to answer "fake - name - real - name"; Gemini names stay whole.
        QString name = claude ? split_keep_second(*asked.at(i)) : *asked.at(i);
        names << fix_unchanged_artists({sanitize_track_name(name)}, {raw_names.at(i)}).value(0);
    }
    return names;
}

// Every name as text (the history's escapes decoded: a link, a sidecar line or an editor
// line shows "&", not "&amp;"), on one line, none blank and none a real name of the list (a
// remix can hand a name without " - " through whole, or move it to another track): such a
// name takes the swap-rule name of its track. A name past the last track has no track, and no
// caller takes it.
QStringList one_name_per_line(const QStringList& names, const QStringList& raw_names, const QStringList& real_names,
                              NameStock& stock) {
    QSet<QString> real;
    for (const QStringList* list : {&raw_names, &real_names})
        for (const QString& name : *list) real.insert(text::folded_words(text::xml_unescape(name)));
    QStringList out;
    out.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = text::one_line(text::xml_unescape(names.at(i)));
        if (name.isEmpty() || real.contains(text::folded_words(name))) {
            if (i >= real_names.size()) continue;
            name = text::one_line(auto_fake_name(real_names.at(i), stock));
        }
        out.append(name);
    }
    return out;
}

}  // namespace

std::optional<QStringList> _generate_names(const NameChoice& choice, const QStringList& raw_names,
                                           const QStringList& real_names, const JobLog& log, NameStock& stock,
                                           const Cancel& cancel) {
    QStringList names;
    switch (choice.method) {
        case NameMethod::claude:
        case NameMethod::gemini:
            names = ai_names(choice.method == NameMethod::claude, raw_names, real_names, log, stock, cancel);
            break;
        case NameMethod::auto_generate:
            for (const QString& name : real_names) names.append(auto_fake_name(name, stock));
            break;
        case NameMethod::shuffle_mix: names = shuffle_mix(raw_names); break;
        case NameMethod::word_scramble:
            for (const QString& name : raw_names) names.append(word_scramble_track(name));
            break;
        case NameMethod::txt_default: names = stock.rest_of_list(); break;
        case NameMethod::txt_custom:
            if (!QFileInfo::exists(choice.names_file)) {
                log(QStringLiteral("txt not found: ") + choice.names_file, LogTag::warn);
                return std::nullopt;
            }
            names = read_name_list(choice.names_file);
            break;
    }

    if (choice.cross || choice.scramble) {
        log(QStringLiteral("\napplying chaos boosters..."), LogTag::section);
        if (choice.cross) log(QStringLiteral("  🔀 cross-track mix"), LogTag::ok);
        if (choice.scramble) log(QStringLiteral("  🎲 word scramble"), LogTag::ok);
        names = apply_chaos(names, choice.cross, choice.scramble);
    }
    return one_name_per_line(names, raw_names, real_names, stock);
}

}  // namespace quillory
