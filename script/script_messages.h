#pragma once

#include <string_view>

// The texts that script preparation and script runs show to the user.
namespace quelmo::script_text {

// Syntax errors of a preparation.
inline constexpr std::string_view kSemicolonOrEnd = "erwartet: \";\" oder \"end\"";
inline constexpr std::string_view kThen = "erwartet: \"then\"";
inline constexpr std::string_view kDo = "erwartet: \"do\"";
inline constexpr std::string_view kUntil =
    "\"until\" erwartet; mehrere Anweisungen müssen in \"begin .. end\" Block stehen";
inline constexpr std::string_view kGotoLabelMissing = "Goto: label fehlt";
inline constexpr std::string_view kGotoLabelUndefined = "Goto: Label nicht definiert";
inline constexpr std::string_view kSemicolonOrAssign = "erwartet: \";\" oder \":=\"";
inline constexpr std::string_view kClosingParenthesis = "erwartet: )";
inline constexpr std::string_view kClosingBracket = "erwartet: ]";
inline constexpr std::string_view kCommaOrParenthesis = "erwartet: Komma oder schließende Klammer";
inline constexpr std::string_view kUnexpected = "unerwartetes Zeichen";

// Rows of the run's error table, naming the element.
inline constexpr std::string_view kScriptInvalid = "Script fehlerhaft!";
inline constexpr std::string_view kScriptFailed = "Script: Funktionsname / Argument";
inline constexpr std::string_view kScriptEndless = "Script: Endlosschleife?";

} // namespace quelmo::script_text
