// Item ids, inventory normalisation, transactions and the PlayerInventory facade.
#include "engine/io/faulty_file_system.h"
#include "game/core/player_inventory.h"
#include "save_fixture.h"

using namespace pelko;
using engine::FileOp;

namespace {
// Item ids arrive in several spellings, and these tests pin how they become one canonical id
// before an amount is counted, added or removed. A test plants a complete save with a chosen
// inventory section, calls the static SaveGame or PlayerInventory functions, then compares both
// the returned value and the file. The file is the state shared by consecutive calls, so the order
// of calls inside a test matters. Byte comparisons separate "nothing was written" from "the same
// content was written in another form". The aquatic ids rely on the animal data that the fixture
// installs.
struct Inventory : pelko_test::SaveTest {
    // Starting from the defaults keeps the other sections in their normal form, so a change in the
    // file's bytes can be put down to the inventory.
    void with_inventory(const std::string& json) {
        Dictionary d = SaveGame::default_data();
        d.set("inventory", parse_dict(json));
        plant("savegame.json", engine::json_write(Variant(d)));
    }
    // Parses the file directly instead of asking SaveGame, whose reads normalise and would hide an
    // alias still stored on disk.
    Dictionary stored_inventory() {
        return parse_dict(bytes("savegame.json")).get("inventory").dictionary();
    }
};
}  // namespace

TEST_F(Inventory, GameplayItemIds) {
    // Alias lookup trims but respects case: "Ble" is not taken for "ble". An animal id turns into
    // "poisson" only through an aquatic group, so "renard", which the animal data lists under
    // "forest", stays as it is.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  wheat ", "ble"},
        {"fish", "poisson"},
        {"poisson", "poisson"},
        {"eau", "bucket_water"},
        {"fleure", "fleur_bleue"},
        {"acorn", "gland"},
        {"Ble", "Ble"},
        {"", ""},
        {"   ", ""},
        {"poisson_clown", "poisson"},  // group "Aquatic"
        {"dauphin", "poisson"},        // one of its groups is " AQUATIC "
        {"Dauphin", "Dauphin"},        // animal ids keep their case
        {"renard", "renard"},
        {"lance_pierre", "lance_pierre"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveGame::gameplay_item_id(c.in), c.out) << c.in;
        // Stored ids pass through this function again on later loads. A second pass must therefore
        // change nothing: "fish" gives "poisson", and "poisson" gives "poisson".
        EXPECT_EQ(SaveGame::gameplay_item_id(SaveGame::gameplay_item_id(c.in)),
                  SaveGame::gameplay_item_id(c.in))
            << "idempotent: " << c.in;
    }
}

TEST_F(Inventory, NormalisationTable) {
    struct Case {
        // Aliases are summed under one id (wheat 2 + ble 3 = 5) and fractions are cut (2.9 gives
        // 2). Only one bucket can be held and the full one wins, so 2 full and 1 empty become 1
        // full. Entries with a blank id, a count of zero or less, or a value that is not a number
        // disappear, even the text "7".
        const char* stored;
        const char* normal;
        // The flag decides whether a read writes the file back. Whole amounts that were parsed
        // from JSON, and even 1e300, must not set it, or clean saves would be rewritten.
        bool changed;
    } cases[] = {
        {R"({"wheat":2,"ble":3})", R"({"ble":5})", true},
        {R"({"bucket_water":2,"bucket_empty":1})", R"({"bucket_water":1})", true},
        {R"({"bucket_empty":3})", R"({"bucket_empty":1})", true},
        {R"({" seed ":2.9,"fish":1,"dauphin":2})", R"({"seed":2,"poisson":3})", true},
        {R"({"a":0,"b":-1,"":3,"c":"7","d":null,"e":[1],"f":1})", R"({"f":1})", true},
        {R"({"x":1e300})", R"({"x":1e300})", false},
        {R"({"ble":2,"seed":1})", R"({"ble":2,"seed":1})", false},
    };
    for (const auto& c : cases) {
        Dictionary inv = parse_dict(c.stored);
        // The dictionary is repaired in place and the return value only tells whether that altered
        // it, so the content is compared after this call.
        EXPECT_EQ(SaveGame::normalize_inventory_for_gameplay(inv), c.changed) << c.stored;
        EXPECT_EQ(inv, parse_dict(c.normal)) << c.stored;
    }
}

TEST_F(Inventory, ReadingWritesBackOnlyWhenNormalisingChangedIt) {
    with_inventory(R"({"wheat":2,"ble":3})");
    EXPECT_EQ(SaveGame::get_inventory(), (Dictionary{{"ble", 5}}));
    EXPECT_EQ(stored_inventory(), (Dictionary{{"ble", 5}}));
    // Taken after the first read has already stored the merged entry; the lookups that follow find
    // nothing left to normalise and must leave these bytes alone.
    const std::string written = bytes("savegame.json");
    EXPECT_EQ(SaveGame::get_item_count(" wheat "), 5);
    EXPECT_EQ(SaveGame::get_item_count(""), 0);
    EXPECT_EQ(bytes("savegame.json"), written);
}

TEST_F(Inventory, AddAndRemoveItem) {
    with_inventory(R"({"bucket_water":1})");
    // The full bucket already takes the single bucket place, so adding an empty one returns the
    // inventory unchanged.
    EXPECT_EQ(SaveGame::add_item("bucket_empty"), (Dictionary{{"bucket_water", 1}}));
    EXPECT_EQ(SaveGame::add_item("graine", 2).get("seed").as_int(), 2);
    // Only 2 seeds are held. This call takes what is there and drops the entry, whereas
    // PlayerInventory::remove_item refuses a removal larger than the stock.
    EXPECT_EQ(SaveGame::remove_item("seed", 5).has("seed"), false) << "raised to 0 and removed";

    with_inventory(R"({"wheat":1})");
    const std::string before = bytes("savegame.json");
    // The answer shows the normalised id while the file still says "wheat": unlike get_inventory,
    // this path does not store the repair.
    EXPECT_EQ(SaveGame::add_item("ble", 0), (Dictionary{{"ble", 1}}));
    EXPECT_EQ(bytes("savegame.json"), before) << "an amount of 0 writes nothing";
}

TEST_F(Inventory, TransactionsAreAllOrNothing) {
    // Amounts are checked after ids are merged. With 3 ble in stock, removing wheat 2 and ble 2
    // asks for 4 and is refused, although each line alone would fit. The well and oven rows swap
    // one bucket kind for the other in a single transaction, which the one-bucket rule has to
    // allow.
    struct Case {
        const char* why;
        const char* stock;
        const char* removals;
        const char* additions;
        bool ok;
        const char* after;  // null: the file's bytes must not change
    } cases[] = {
        {"real amount refused", R"({"ble":2})", R"({"ble":1})", R"({"pain":1.0})", false, nullptr},
        {"missing stock", R"({"ble":2})", R"({"wheat":3})", "{}", false, nullptr},
        {"alias against canonical", R"({"ble":2})", R"({"wheat":2})", R"({"pain":1})", true,
         R"({"bread":1})"},
        {"aliases summed", R"({"ble":3})", R"({"wheat":2,"ble":2})", "{}", false, nullptr},
        {"blank id", R"({"ble":2})", "{}", R"({" ":1})", false, nullptr},
        {"zero amount", R"({"ble":2})", R"({"ble":0})", "{}", false, nullptr},
        {"well", R"({"bucket_empty":1})", R"({"bucket_empty":1})", R"({"bucket_water":1})", true,
         R"({"bucket_water":1})"},
        {"oven", R"({"bucket_water":1,"lait":2})", R"({"bucket_water":1,"milk":2})",
         R"({"yogurt":1,"bucket_empty":1})", true, R"({"yogurt":1,"bucket_empty":1})"},
    };
    for (const auto& c : cases) {
        with_inventory(c.stock);
        const std::string before = bytes("savegame.json");
        // Amounts from C++ callers are integers; JSON text would give reals, so rebuild.
        auto counts = [](const char* json) {
            Dictionary out;
            for (const auto& [k, v] : parse_dict(json)) {
                double d = v.as_real();
                // The parsed value no longer tells 1 from 1.0, so the source text is searched for
                // "1.0". {"pain":1.0} stays real and must be refused, while
                // {"bucket_water":1,"milk":2} becomes the integers 1 and 2.
                out.set(k, d == 1.0 && std::string(json).find("1.0") != std::string::npos
                               ? Variant(1.0)
                               : Variant(static_cast<long long>(d)));
            }
            return out;
        };
        EXPECT_EQ(SaveGame::inventory_transaction(counts(c.removals), counts(c.additions)), c.ok)
            << c.why;
        if (c.after) {
            EXPECT_EQ(stored_inventory(), parse_dict(c.after)) << c.why;
        } else {
            EXPECT_EQ(bytes("savegame.json"), before) << c.why;
        }
    }
}

TEST_F(Inventory, TransactionCarriesWorldDayAndRecipe) {
    with_inventory(R"({"ble":1})");
    Dictionary day{{"day_index", 4},
                   {"elapsed_seconds", 10.0},
                   {"phase", "day"},
                   {"daily_resources", Dictionary{{"well_water", 2}}}};
    // Removals and additions may both be empty when only the day and the recipe change. The recipe
    // id is trimmed and put in snake case before it is stored.
    EXPECT_TRUE(SaveGame::inventory_transaction({}, {}, day, " YogurtHoney "));
    Dictionary stored = parse_dict(bytes("savegame.json"));
    EXPECT_EQ(stored.get("world_day").dictionary(), day);
    EXPECT_TRUE(stored.get("cooking_recipes")
                    .dictionary()
                    .get("unlocked")
                    .dictionary()
                    .has("yogurt_honey"));
    EXPECT_EQ(stored.get("inventory").dictionary(), (Dictionary{{"ble", 1}}));

    // A failed write leaves the file as it was and says so.
    const std::string before = bytes("savegame.json");
    engine::FaultyFileSystem faulty(files.fs());
    // Declared after the faulty file system, so it is destroyed first and stops using that object
    // before the object goes away.
    engine::ScopedFileSystem scope(faulty);
    faulty.fail({FileOp::Sync, 1, "tmp.json"});
    EXPECT_FALSE(SaveGame::inventory_transaction({}, Dictionary{{"ble", 1}}));
    EXPECT_EQ(bytes("savegame.json"), before);
}

TEST_F(Inventory, RewardTransaction) {
    with_inventory(R"({})");
    const std::string before = bytes("savegame.json");
    // One blank page id rejects the whole reward: neither the valid page nor the bucket may be
    // stored.
    EXPECT_FALSE(SaveGame::reward_transaction({"dauphin", "  "}, Dictionary{{"bucket_empty", 1}}));
    EXPECT_EQ(bytes("savegame.json"), before);
    EXPECT_FALSE(SaveGame::reward_transaction({"dauphin"}, Dictionary{{"bucket_empty", 1.0}}));
    EXPECT_TRUE(SaveGame::reward_transaction({" dauphin "}, Dictionary{{"bucket_empty", 1}}));
    EXPECT_TRUE(SaveGame::has_encyclopedia_text_page("dauphin"));
    EXPECT_EQ(SaveGame::get_item_count("bucket_empty"), 1);
    EXPECT_TRUE(SaveGame::reward_transaction({"dauphin"}, {})) << "already unlocked is no failure";
}

TEST_F(Inventory, PlayerInventoryFacade) {
    with_inventory(R"({"poisson":4})");
    // 5 is more than the 4 in stock, so nothing is taken; the full 4 must still be there for the
    // removal by alias below.
    EXPECT_FALSE(PlayerInventory::remove_item("poisson", 5));
    EXPECT_EQ(PlayerInventory::get_count("poisson"), 4);
    EXPECT_TRUE(PlayerInventory::remove_item(" fish ", 4));
    EXPECT_FALSE(PlayerInventory::has_item("poisson"));
    EXPECT_FALSE(PlayerInventory::add_item(" ", 1));
    EXPECT_FALSE(PlayerInventory::add_item("seed", 0));
    EXPECT_TRUE(PlayerInventory::add_item("graine", 2));
    EXPECT_TRUE(PlayerInventory::has_item("seed"));
    EXPECT_EQ(PlayerInventory::get_count(""), 0);
}
