#include "game/minigames/letters/letter_reward.h"

#include <gtest/gtest.h>

#include <map>

using engine::Array;
using engine::Dictionary;
using pelko::letters::animals_for_letter;
using pelko::letters::LetterAnimalMatch;
using pelko::letters::reward_name_markup;
using pelko::letters::reward_try_order;

namespace {

Dictionary animal(const std::string& id, const std::string& title,
                  std::map<std::string, std::vector<std::string>> aliases = {}) {
    Dictionary d;
    d.set("id", id);
    d.set("title", title);
    d.set("image_path", "assets/" + id + ".png");
    Dictionary by_locale;
    for (const auto& [code, names] : aliases) {
        Array list;
        for (const auto& n : names) list.push_back(n);
        by_locale.set(code, list);
    }
    d.set("letter_aliases", by_locale);
    return d;
}

std::vector<std::string> names(const std::vector<LetterAnimalMatch>& m) {
    std::vector<std::string> out;
    for (const auto& x : m) out.push_back(x.display_title);
    return out;
}

TEST(LetterReward, WhichNamesMatchALetter) {
    Array zoo{animal("ecureuil", "Écureuil"), animal("elephant", "Elephant"),
              animal("dhi", "Dhi"),           animal("dele", "Delja"),
              animal("kali", "Kali"),         animal("nopic", "Eider")};
    zoo.back().dictionary_mut().set("image_path", "");
    // French folds accents: "É" starts with E; an animal without a picture never matches.
    EXPECT_EQ(names(animals_for_letter(zoo, "E", "fr", nullptr)),
              (std::vector<std::string>{"Écureuil", "Elephant"}));
    // Albanian reads digraphs as one letter: "D" is not the start of "Dhi".
    EXPECT_EQ(names(animals_for_letter(zoo, "D", "sq", nullptr)),
              (std::vector<std::string>{"Delja"}));
    const auto dh = animals_for_letter(zoo, "DH", "sq", nullptr);
    ASSERT_EQ(dh.size(), 1u);
    EXPECT_EQ(dh[0].letter_length, 2);
    // No name starts with "I" in Albanian: the names holding it are the fallback.
    const auto i = animals_for_letter(zoo, "I", "sq", nullptr);
    EXPECT_EQ(names(i), (std::vector<std::string>{"Écureuil", "Dhi", "Kali"}));
    EXPECT_EQ(i[0].letter_position, 6);  // characters, "É" is one
    EXPECT_EQ(i[1].letter_position, 2);  // "Dh" is one letter, then "i"
    EXPECT_TRUE(animals_for_letter(zoo, "I", "fr", nullptr).empty());
    // The title comes from the caller (the text service in the game).
    auto title = [](const Dictionary& e) {
        std::string name = "Z";
        name += e.get("id").as_string();
        return name;
    };
    EXPECT_EQ(animals_for_letter(zoo, "Z", "fr", title).size(), 5u);
}

TEST(LetterReward, AnAliasDoublesTheChanceAndALoneAnimalStillShows) {
    Array zoo{animal("ane", "Âne", {{"fr", {"Anon"}}}), animal("abeille", "Abeille")};
    const auto a = animals_for_letter(zoo, "A", "fr", nullptr);
    EXPECT_EQ(names(a), (std::vector<std::string>{"Âne", "Anon", "Abeille"}));
    // With two animals the one shown last is passed over.
    for (size_t start = 0; start < a.size(); ++start)
        for (size_t i : reward_try_order(a, start, "ane")) EXPECT_EQ(a[i].id(), "abeille");
    // One animal under two names is still the only one: it shows again.
    Array alone{animal("ane", "Âne", {{"fr", {"Anon"}}})};
    const auto only = animals_for_letter(alone, "A", "fr", nullptr);
    ASSERT_EQ(only.size(), 2u);
    EXPECT_EQ(reward_try_order(only, 1, "ane"), (std::vector<size_t>{1, 0}));
}

TEST(LetterReward, TheNameLineEscapesDataAndColoursCharactersNotBytes) {
    LetterAnimalMatch m;
    m.display_title = "Éléphant [rose]";
    m.letter_position = 0;
    m.letter_length = 1;
    const std::string line = reward_name_markup("E", m);
    EXPECT_NE(line.find("[color=#b75a14]É[/color]léphant [lb]rose]"), std::string::npos) << line;
    LetterAnimalMatch sq;
    sq.display_title = "Çafka";
    sq.letter_position = 3;  // after "Çaf": three characters, four bytes
    sq.letter_length = 1;
    EXPECT_NE(reward_name_markup("K", sq).find("Çaf[color=#b75a14]k[/color]a"), std::string::npos);
    // A position past the name colours nothing and never reads beyond it.
    sq.letter_position = 40;
    EXPECT_NE(reward_name_markup("K", sq).find("Çafka[color=#b75a14][/color]"), std::string::npos);
}

}  // namespace
