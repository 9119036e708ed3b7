// Every word a reader sees is spelt right: French words against hunspell's fr_FR, Albanian
// ones against sq_AL, both from the Debian packages the tests install. Placeholders, paths
// split at '/', and chunks with digits (SDL2, 3D, ×30) are not words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display_texts.h"
#include "engine/core/strings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReviewedNamesSource =
#include "reviewed_names.inc"
    ;

std::set<std::string> reviewed_names() {
    std::set<std::string> names;
    std::istringstream in{std::string(kReviewedNamesSource)};
    for (std::string line; std::getline(in, line);) {
        const std::string word = engine::trim(line.substr(0, line.find('#')));
        if (!word.empty()) names.insert(word);
    }
    return names;
}

bool is_letter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

/// The words of a text: what stands between blanks and slashes, less the signs at its ends
/// (hyphens and apostrophes inside stay: Glisse-moi, l’eau).
std::vector<std::string> words_of(const std::string& text) {
    static const std::regex placeholder(R"(\{[a-z_]+\})");
    const std::string plain = std::regex_replace(text, placeholder, " ");
    std::vector<std::string> out;
    std::istringstream chunks(plain);
    for (std::string chunk; chunks >> chunk;) {
        const std::u32string all = engine::utf8_decode(chunk);
        if (std::any_of(all.begin(), all.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; }))
            continue;
        for (const std::string& part : engine::split(chunk, "/")) {
            std::u32string w = engine::utf8_decode(part);
            while (!w.empty() && !is_letter(w.front())) w.erase(w.begin());
            while (!w.empty() && !is_letter(w.back())) w.pop_back();
            if (!w.empty()) out.push_back(engine::utf8_encode(w));
        }
    }
    return out;
}

/// Albanian writes të, më, në and nuk before a vowel as t’, m’, n’, s’ (t’u, s’ka): the elided
/// particle is no word of its own.
std::string without_albanian_elision(const std::string& word) {
    static const std::regex elided("^[tTsSmMnN](?:\u2019|')(.+)$");
    std::smatch m;
    return std::regex_match(word, m, elided) ? m[1].str() : word;
}

struct Verdict {
    bool known = true;
    std::string suggestions;
};

/// Runs hunspell's pipe mode over the words, one a line; empty when hunspell or the dictionary
/// is missing.
std::optional<std::vector<Verdict>> check_words(const std::string& dictionary,
                                                const std::vector<std::string>& words) {
    const fs::path input = fs::path(::testing::TempDir()) /
                           ("pelko_spelling_" + std::to_string(::getpid()) + "_" + dictionary);
    {
        std::ofstream out(input, std::ios::binary);
        for (const auto& w : words) out << '^' << w << '\n';
    }
    const std::string command =
        "hunspell -i utf-8 -d " + dictionary + " -a < '" + input.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        ::pclose(pipe);
    }
    fs::remove(input);
    std::istringstream lines(output);
    std::string line;
    if (!std::getline(lines, line) || line.rfind("@(#)", 0) != 0) return std::nullopt;
    // One verdict line per part of a word (a hyphenated word may give several), then a blank.
    std::vector<Verdict> verdicts(1);
    while (std::getline(lines, line)) {
        if (line.empty()) {
            verdicts.emplace_back();
        } else if (line[0] == '&' || line[0] == '#') {
            verdicts.back().known = false;
            const size_t colon = line.find(':');
            if (colon != std::string::npos) verdicts.back().suggestions += line.substr(colon + 1);
        }
    }
    verdicts.pop_back();
    if (verdicts.size() != words.size()) return std::nullopt;
    return verdicts;
}

}  // namespace

TEST(DisplayTextSpelling, EveryWordIsInItsLanguagesDictionaryOrAReviewedName) {
    std::vector<std::string> unreadable;
    const auto texts = pelko_test::all_display_texts(PELKO_RES_BUILD_DIR, unreadable);
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();
    const std::set<std::string> names = reviewed_names();
    const std::map<std::string, std::string> dictionaries = {{"fr", "fr_FR"}, {"sq", "sq_AL"}};

    // Each distinct word once, with the first place that shows it.
    std::map<std::string, std::map<std::string, std::string>> where_by_language;
    for (const auto& t : texts) {
        if (!dictionaries.count(t.language)) continue;
        for (const std::string& word : words_of(t.text)) {
            const std::string checked = t.language == "sq" ? without_albanian_elision(word) : word;
            where_by_language[t.language].emplace(checked, t.where);
        }
    }
    // Both languages' hunspell runs go at once: each takes seconds over a few thousand words.
    std::map<std::string, std::vector<std::string>> words_by_language;
    std::map<std::string, std::future<std::optional<std::vector<Verdict>>>> runs;
    for (const auto& [language, dictionary] : dictionaries) {
        std::vector<std::string>& words = words_by_language[language];
        for (const auto& entry : where_by_language[language]) words.push_back(entry.first);
        runs[language] = std::async(std::launch::async, check_words, dictionary, words);
    }

    std::set<std::string> names_used;
    for (const auto& [language, dictionary] : dictionaries) {
        std::map<std::string, std::string>& where = where_by_language[language];
        const std::vector<std::string>& words = words_by_language[language];
        const auto verdicts = runs[language].get();
        ASSERT_GT(where.size(), 100u) << language << ": the table's words were not found";
        ASSERT_TRUE(verdicts) << "hunspell with the " << dictionary
                              << " dictionary is needed (tools/apt-test-packages.txt)";
        for (size_t i = 0; i < words.size(); ++i) {
            if ((*verdicts)[i].known) continue;
            if (names.count(words[i])) {
                names_used.insert(words[i]);
                continue;
            }
            ADD_FAILURE() << dictionary << " does not know \"" << words[i] << "\" ("
                          << where[words[i]] << "); suggestions:" << (*verdicts)[i].suggestions;
        }
    }
    for (const std::string& name : names)
        EXPECT_TRUE(names_used.count(name))
            << name << " is on the reviewed list but no text needs it any more";
}

TEST(DisplayTextSpelling, TheCheckerRejectsMisspeltWords) {
    // The unaccented forms the table once held; a dictionary that accepted them checks nothing.
    struct Case {
        const char* dictionary;
        std::vector<std::string> known, unknown;
    } cases[] = {
        {"fr_FR", {"Paramètres", "l’équipe", "Glisse-moi"}, {"Parametres", "Decouvrir"}},
        {"sq_AL", {"është", "përsëri"}, {"eshte", "perseri"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = c.known;
        words.insert(words.end(), c.unknown.begin(), c.unknown.end());
        const auto verdicts = check_words(c.dictionary, words);
        ASSERT_TRUE(verdicts) << c.dictionary;
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ((*verdicts)[i].known, i < c.known.size()) << words[i];
    }
    EXPECT_EQ(without_albanian_elision("t’u"), "u");
    EXPECT_EQ(words_of("Vitesse ×{speed} : SDL2, Recast/Detour (CC BY-SA 4.0) l’eau !"),
              (std::vector<std::string>{"Vitesse", "Recast", "Detour", "CC", "BY-SA", "l’eau"}));
}
