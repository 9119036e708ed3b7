/*
 * Finds the animals that can reward a traced letter, the order to try them in, and the markup of
 * the card's name line. Catalogue records become one match per fitting name, the matches become a
 * list of indices, and one chosen match ends as rich text. The indices refer to the candidate
 * vector, so that vector must stay unchanged between ordering and picking. Nothing is remembered
 * here; the caller supplies the id shown last.
 */
#include "game/minigames/letters/letter_reward.h"

#include <set>

#include "engine/core/strings.h"
#include "engine/gui/controls.h"
#include "game/minigames/letters/letter_alphabet.h"

namespace pelko::letters {

std::string LetterAnimalMatch::id() const {
    return engine::trim(entry.get("id").as_string());
}

std::vector<LetterAnimalMatch> animals_for_letter(const engine::Array& animals,
                                                  const std::string& letter,
                                                  const std::string& locale,
                                                  const AnimalTitle& title) {
    std::vector<LetterAnimalMatch> starting, containing;
    const bool sq = locale == "sq";
    // An Albanian letter can take two characters, so "SH" colours two; in other locales the length
    // is fixed at one.
    const int length = sq ? int(engine::utf8_length(letter)) : 1;
    for (const engine::Variant& v : animals) {
        if (!v.is_dictionary()) continue;
        const engine::Dictionary& e = v.dictionary();
        // A record whose image path is blank never becomes a candidate, however well its name
        // fits.
        if (engine::trim(e.get("image_path").as_string()).empty()) continue;
        std::vector<std::string> names{title ? title(e) : e.get("title").as_string()};
        const engine::Variant aliases = e.get("letter_aliases");
        if (aliases.is_dictionary()) {
            const engine::Variant list = aliases.dictionary().get(locale);
            if (list.is_array())
                for (const engine::Variant& a : list.array())
                    if (a.is_string()) names.push_back(a.as_string());
        }
        for (const std::string& name : names) {
            const int at = LetterAlphabet::letter_position(name, letter, locale);
            if (at < 0) continue;
            LetterAnimalMatch m{e, name, at, std::max(length, 1)};
            (at == 0 ? starting : containing).push_back(std::move(m));
        }
    }
    // Names that merely hold the letter are a fallback for Albanian alone; in other locales the
    // result can be empty.
    if (sq && starting.empty()) return containing;
    return starting;
}

std::vector<size_t> reward_try_order(const std::vector<LetterAnimalMatch>& candidates, size_t start,
                                     const std::string& last_shown_id) {
    std::vector<size_t> order;
    const size_t n = candidates.size();
    if (n == 0) return order;
    // Only distinct animals count: one animal matched by its title and an alias is still the
    // only one, and skipping it would leave the letter without a reward.
    std::set<std::string> ids;
    for (const LetterAnimalMatch& m : candidates) ids.insert(m.id());
    const bool skip_last = ids.size() > 1 && !last_shown_id.empty();
    for (size_t k = 0; k < n; ++k) {
        // With three candidates and a start of 2 the order is 2, 0, 1.
        const size_t i = (start + k) % n;
        if (skip_last && candidates[i].id() == last_shown_id) continue;
        order.push_back(i);
    }
    return order;
}

std::string reward_name_markup(const std::string& letter, const LetterAnimalMatch& match) {
    const std::u32string name = engine::utf8_decode(match.display_title);
    // Both ends are clamped to the name, so a position past its end gives an empty coloured part
    // instead of an exception from substr. "Dash" with position 2 and length 2 splits into "Da",
    // "sh" and nothing.
    const size_t from = size_t(std::clamp<int>(match.letter_position, 0, int(name.size())));
    const size_t to = std::min(name.size(), from + size_t(std::max(match.letter_length, 0)));
    auto part = [&](size_t a, size_t b) {
        return engine::RichTextLabel::escape(engine::utf8_encode(name.substr(a, b - a)));
    };
    return "[center][b]" + engine::RichTextLabel::escape(letter) + " · " + part(0, from) +
           "[color=" + REWARD_LETTER_COLOR + "]" + part(from, to) + "[/color]" +
           part(to, name.size()) + "[/b][/center]";
}

}  // namespace pelko::letters
