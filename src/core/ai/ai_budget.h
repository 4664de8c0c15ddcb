#pragma once
// What a request asks of the chosen model besides the prompt: room for the answer and its
// thinking, and how much thinking. Only settings that the model's own reference documents as
// accepted are ever sent; a model these rules do not know gets none of them.

#include <QString>
#include <nlohmann/json.hpp>

namespace quillory {

// Tokens an answer of that many names may take, its thinking included ("max_tokens",
// "maxOutputTokens"), up to the smallest output limit among the service's models.
int claude_max_tokens(qsizetype names);
int gemini_max_output_tokens(qsizetype names);

// The member "output_config": the effort that keeps Claude's thinking small, and the JSON
// schema of a numbered answer, each only for a model whose reference lists it; null when
// neither applies.
nlohmann::ordered_json claude_output_config(const QString& model);

// The members of "generationConfig" that make Gemini answer in the form of a numbered
// answer ("responseMimeType", "responseSchema"), or an empty object for a model without a
// version in its name.
nlohmann::ordered_json gemini_answer_form(const QString& model);

// The member "thinkingConfig" that keeps Gemini's thinking small (a thinking level from
// Gemini 3 on, a token budget on Gemini 2.5), or null for a model without either.
nlohmann::ordered_json gemini_thinking_config(const QString& model);

}  // namespace quillory
