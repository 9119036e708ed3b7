/*
 * Builds what each villager says and makes the gifts and trades that go with it. A talk reads the
 * save, writes any change, then fills the dialogue text, the action and the minigame scene path
 * before send_dialogue passes them on. The text therefore tells what really happened: a failed
 * write replaces it with the save-failed message, and the bag is refreshed only after a write that
 * succeeded. No state about gifts is kept between talks, so each one is worked out afresh from the
 * save. Every offer returns Done, even when nothing could be given.
 */
#include "game/world/economy/villagers.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "game/core/item_ids.h"
#include "game/core/loc_text.h"
#include "game/core/player_inventory.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/data/item_catalog.h"
#include "game/data/key_display_form.h"

namespace pelko {

namespace {

using engine::Dictionary;
using engine::Variant;

const engine::FieldTable<FarmerSettings> FARMER_FIELDS{
    "FarmerInteraction", {{"seed_amount", &FarmerSettings::seed_amount}}};

const engine::FieldTable<TradeSettings> TRADE_FIELDS{
    "CraftingTradeInteraction",
    {{"action_id", &TradeSettings::action_id},
     {"action_label", &TradeSettings::action_label},
     {"action_label_key", &TradeSettings::action_label_key},
     {"required_item_id", &TradeSettings::required_item_id},
     {"required_item_count", &TradeSettings::required_item_count},
     {"required_second_item_id", &TradeSettings::required_second_item_id},
     {"required_second_item_count", &TradeSettings::required_second_item_count},
     {"output_item_id", &TradeSettings::output_item_id},
     {"output_item_count", &TradeSettings::output_item_count},
     {"ready_text", &TradeSettings::ready_text},
     {"missing_text", &TradeSettings::missing_text},
     {"success_text", &TradeSettings::success_text},
     {"ready_text_key", &TradeSettings::ready_text_key},
     {"missing_text_key", &TradeSettings::missing_text_key},
     {"success_text_key", &TradeSettings::success_text_key}}};

// Two reward type names both stand for a page. A quest with some other reward type never earns a
// page from the fisherman.
bool is_page_reward(const std::string& type) {
    return type == "encyclopedia_text_page" || type == "encyclopedia_page";
}

// The newline goes between entries and not after the last, so an empty entry becomes a blank line:
// "a", "", "b" gives "a", a blank line, then "b". The fisherman's texts use this to space out
// their paragraphs.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\n";
        out += lines[i];
    }
    return out;
}

}  // namespace

// --- Farmer ----------------------------------------------------------------------------------

FarmerInteraction::FarmerInteraction()
    : Villager("FarmerInteraction", {"FarmerInteraction", true, true, true}, "Fermier",
               "Parler au fermier", {"world.npc.farmer", "world.talk.farmer", false}) {}

bool FarmerInteraction::apply_own_setting(const std::string& key, const Variant& value) {
    return FARMER_FIELDS.apply(settings, key, value);
}

// Gives seeds only when the bag holds none, so talking again cannot pile them up. The action and
// scene are cleared first because this talk offers nothing to press, and values left from before
// would otherwise go out with it.
Offer FarmerInteraction::request_dialogue() {
    minigame_scene_path.clear();
    dialogue_action_label.clear();
    dialogue_action_id.clear();
    if (SaveGame::get_item_count(SEED_ITEM_ID) <= 0) {
        // The amount is raised to at least 1: a setting of 0 or -2 still gives one seed, so the
        // greeting that announces a seed stays true.
        if (!PlayerInventory::add_item(SEED_ITEM_ID, std::max<int64_t>(settings.seed_amount, 1))) {
            dialogue_text = WORLD_SAVE_FAILED_TEXT;
            send_dialogue();
            return Offer::Done;
        }
        refresh_bag();
        dialogue_text = loc_text(get_tree(), "world.farmer.give_seed",
                                 "Bonjour Pelko ! Voici une graine pour ton champ.");
    } else {
        dialogue_text = loc_text(get_tree(), "world.farmer.has_seed",
                                 "Bonjour Pelko ! Tu as déjà une graine pour ton champ.");
    }
    // The count is read again here, so the log shows the total after the gift.
    if (villager.debug_interaction)
        engine::log_info("FarmerInteraction: graines = " +
                         std::to_string(SaveGame::get_item_count(SEED_ITEM_ID)));
    send_dialogue();
    return Offer::Done;
}

std::shared_ptr<const engine::Texture> FarmerInteraction::get_prompt_icon() {
    return ItemCatalog::icon_texture(SEED_ITEM_ID);
}

// --- Trading villager ------------------------------------------------------------------------

CraftingTradeInteraction::CraftingTradeInteraction()
    : Villager("CraftingTradeInteraction", {"CraftingTradeInteraction", true, true, true},
               "Artisan", "Parler", {}) {}

bool CraftingTradeInteraction::apply_own_setting(const std::string& key, const Variant& value) {
    return TRADE_FIELDS.apply(settings, key, value);
}

// Adds up the price by canonical id, so two requirements that resolve to the same item become one
// entry: 2 of an item plus 3 under its alias gives a single removal of 5. A blank id or a count of
// 0 or less asks for nothing, which is how the second requirement stays off by default. can_trade
// and the trade itself both use this result, so what is checked is what is paid.
Dictionary CraftingTradeInteraction::removals() const {
    Dictionary out;
    auto add = [&](const std::string& raw, int64_t count) {
        const std::string id = SaveGame::gameplay_item_id(engine::trim(raw));
        if (id.empty() || count <= 0) return;
        out.set(id, Variant(out.get(id).as_int(0) + count));
    };
    add(settings.required_item_id, settings.required_item_count);
    add(settings.required_second_item_id, settings.required_second_item_count);
    return out;
}

bool CraftingTradeInteraction::can_trade() const {
    // Without an output there is nothing to hand over, so the trade is refused however full the
    // bag is.
    if (engine::trim(settings.output_item_id).empty()) return false;
    // Requirements naming one item (or its aliases) are paid together, so the bag must hold
    // their sum, not each on its own.
    const Dictionary need = removals();
    // A trade with no requirement is a gift and can always be made.
    if (need.empty()) return true;
    const Dictionary bag = SaveGame::get_inventory();
    // An item missing from the bag counts as 0. One shortfall is enough to refuse.
    for (const auto& [id, count] : need)
        if (bag.get(id).as_int(0) < count.as_int(0)) return false;
    return true;
}

// A count of 1 or less shows the name alone, 3 shows "3 " and the name. This fits an output count
// of 0, which the trade raises to one item.
std::string CraftingTradeInteraction::amount_text(const std::string& id, int64_t count) const {
    const std::string name =
        ItemCatalog::display_name(engine::trim(id), localization_service(get_tree()));
    return count <= 1 ? name : std::to_string(count) + " " + name;
}

// Names the requirements as they are set, each with its own count, under the same conditions that
// make removals count them. With none set, a general word for the ingredients fills the sentence.
std::string CraftingTradeInteraction::ingredient_text() const {
    std::vector<std::string> parts;
    if (!engine::trim(settings.required_item_id).empty() && settings.required_item_count > 0)
        parts.push_back(amount_text(settings.required_item_id, settings.required_item_count));
    if (!engine::trim(settings.required_second_item_id).empty() &&
        settings.required_second_item_count > 0)
        parts.push_back(
            amount_text(settings.required_second_item_id, settings.required_second_item_count));
    if (parts.empty()) return loc_text(get_tree(), "world.trade.ingredients", "les ingrédients");
    if (parts.size() == 1) return parts[0];
    return parts[0] + loc_text(get_tree(), "common.and", " et ") + parts[1];
}

// Picks the text in three steps: the success text right after a trade, then the ready or missing
// text, then a built-in sentence naming the ingredients. Each step is used only if the one before
// came out blank.
void CraftingTradeInteraction::prepare_dialogue(bool just_traded) {
    minigame_scene_path.clear();
    // Read from the bag as it is now, so after a trade it tells whether another can be paid. With
    // 5 items and a price of 2, the first trade leaves 3 and the action stays; the second leaves 1
    // and the action goes.
    const bool payable = can_trade();
    std::string body;
    if (just_traded && (!engine::trim(settings.success_text).empty() ||
                        !engine::trim(settings.success_text_key).empty()))
        body = text(settings.success_text_key, settings.success_text);
    // Tests the resolved text and not the settings, so a key or text that resolves to blanks still
    // falls through to the next choice.
    if (engine::trim(body).empty()) {
        body = payable ? text(settings.ready_text_key, settings.ready_text)
                       : text(settings.missing_text_key, settings.missing_text);
        if (engine::trim(body).empty()) {
            body = payable ? fill_placeholder(
                                 fill_placeholder(loc_text(get_tree(), "world.trade.default_ready",
                                                           "Je peux transformer {ingredients} en "
                                                           "{output}."),
                                                  "ingredients", ingredient_text()),
                                 "output",
                                 amount_text(settings.output_item_id, settings.output_item_count))
                           : fill_placeholder(loc_text(get_tree(), "world.trade.default_missing",
                                                       "Il me manque {ingredients}."),
                                              "ingredients", ingredient_text());
        }
    }
    dialogue_text = body;
    // The action is offered only while the price can be paid. Otherwise label and id are both
    // cleared, so an earlier offer does not linger.
    if (payable) {
        dialogue_action_label = text(settings.action_label_key, settings.action_label);
        dialogue_action_id = settings.action_id;
    } else {
        dialogue_action_label.clear();
        dialogue_action_id.clear();
    }
}

Offer CraftingTradeInteraction::request_dialogue() {
    prepare_dialogue(false);
    send_dialogue();
    return Offer::Done;
}

// Makes one trade per call. The success flag is lowered before any check, so a foreign action id,
// a short bag or a failed save all leave last_trade_succeeded false.
Offer CraftingTradeInteraction::execute_dialogue_action(const std::string& requested) {
    last_trade_ok_ = false;
    if (requested != settings.action_id) return Offer::Done;
    // The bag is checked again because it may have changed since the dialogue offered the action.
    // The child then gets the missing text instead of a trade.
    if (!can_trade()) {
        prepare_dialogue(false);
        send_dialogue();
        return Offer::Done;
    }
    const int64_t out_count = std::max<int64_t>(settings.output_item_count, 1);
    const Dictionary additions{{engine::trim(settings.output_item_id), Variant(out_count)}};
    // Price and output go into a single transaction, so the items are not taken in one write and
    // the output given in another.
    if (!SaveGame::inventory_transaction(removals(), additions)) {
        dialogue_text = WORLD_SAVE_FAILED_TEXT;
        send_dialogue();
        return Offer::Done;
    }
    last_trade_ok_ = true;
    refresh_bag();
    // Must follow the transaction, since it reads the bag again to decide whether the action is
    // offered once more.
    prepare_dialogue(true);
    send_dialogue();
    if (villager.debug_interaction)
        engine::log_info("CraftingTradeInteraction: action=" + settings.action_id +
                         " output=" + settings.output_item_id);
    return Offer::Done;
}

// --- Fisherman -------------------------------------------------------------------------------

FishermanInteraction::FishermanInteraction()
    : Villager("FishermanInteraction", {"FishermanInteraction", true, true, true}, "Pecheur",
               "Parler au pecheur", {"world.npc.fisherman", "world.talk.fisherman", false}) {}

// Lists the animals whose page is due now: a page reward, a named animal, a page not yet owned and
// enough catches. With a required count of 3, the third catch brings it in; a count of 0 is
// treated as 1, so a page needs at least one catch. It only reads, and request_dialogue does the
// giving.
std::vector<std::string> FishermanInteraction::available_page_rewards() {
    std::vector<std::string> out;
    for (const QuestRecord& q : quests_.get_quests_for_giver(GIVER_ID)) {
        const std::string animal = engine::trim(q.animal_id);
        if (!is_page_reward(q.reward_type) || animal.empty()) continue;
        if (SaveGame::has_encyclopedia_text_page(animal)) continue;
        if (SaveGame::get_caught_animal_count(animal) >= std::max<int64_t>(q.required_count, 1))
            out.push_back(animal);
    }
    return out;
}

std::string FishermanInteraction::animal_title(const std::string& animal_id) {
    const Dictionary record = animals_.get_animal(animal_id);
    // An animal the data lacks is shown by its id in display form, never as a blank title.
    if (record.empty()) return key_display_form(animal_id);
    // A record may exist without a usable title, so a blank one falls back to the id as well.
    std::string title = engine::trim(content_title(get_tree(), record));
    if (title.empty()) title = key_display_form(animal_id);
    return title;
}

// Used when no page is due. The bucket can still be given here, to a child who owns pages from
// before but has no bucket.
std::string FishermanInteraction::progress_dialogue(bool bucket_given) {
    std::vector<std::string> lines{loc_text(get_tree(), "world.fisherman.hello", "Bonjour Pelko !"),
                                   loc_text(get_tree(), "world.fisherman.progress_request_1",
                                            "Rapporte-moi trois animaux pareils que tu as pêchés,"),
                                   loc_text(get_tree(), "world.fisherman.progress_request_2",
                                            "et je te donnerai leur page pour ton grand livre !")};
    if (bucket_given) {
        lines.emplace_back();
        lines.push_back(loc_text(get_tree(), "world.fisherman.first_bucket",
                                 "Tu as gagné ta première page : je te confie un seau."));
    }
    lines.emplace_back();
    std::vector<std::string> progress;
    for (const QuestRecord& q : quests_.get_quests_for_giver(GIVER_ID)) {
        // Counts the lines already listed, so quests skipped below do not use up the limit.
        if (int(progress.size()) >= PROGRESS_LINES_LIMIT) break;
        const std::string animal = engine::trim(q.animal_id);
        if (animal.empty() || SaveGame::has_encyclopedia_text_page(animal)) continue;
        // The goal has the same minimum of 1 as the reward check, so the line shows the number
        // that earns the page, as in "1 / 3".
        progress.push_back(animal_title(animal) + " : " +
                           std::to_string(SaveGame::get_caught_animal_count(animal)) + " / " +
                           std::to_string(std::max<int64_t>(q.required_count, 1)));
    }
    if (progress.empty())
        lines.push_back(
            loc_text(get_tree(), "world.fisherman.keep_fishing", "Continue de pêcher !"));
    for (auto& l : progress) lines.push_back(std::move(l));
    return join_lines(lines);
}

std::string FishermanInteraction::reward_dialogue(const std::vector<std::string>& awarded,
                                                  bool bucket_given) {
    std::vector<std::string> lines{
        loc_text(get_tree(), "world.fisherman.reward_bravo", "Bravo Pelko !"),
        loc_text(get_tree(), "world.fisherman.reward_intro",
                 "Tu as gagné de nouvelles pages pour ton livre :"),
        ""};
    // At most seven titles are listed and the rest become a number: nine pages show seven titles,
    // then a line counting 2 others.
    const size_t shown = std::min<size_t>(awarded.size(), REWARD_LINES_LIMIT);
    // The same dash as the line of the pages not listed.
    for (size_t i = 0; i < shown; ++i) lines.push_back("– " + animal_title(awarded[i]));
    if (awarded.size() > shown)
        lines.push_back(fill_placeholder(
            loc_text(get_tree(), "world.fisherman.other_pages", "– et {count} autres pages"),
            "count", std::to_string(awarded.size() - shown)));
    if (bucket_given) {
        lines.emplace_back();
        lines.push_back(loc_text(get_tree(), "world.fisherman.reward_bucket",
                                 "Pour ta première carte, je te donne aussi un seau."));
    }
    return join_lines(lines);
}

// Settles what is due, saves it, and only then speaks. The same awarded list feeds both the
// transaction and the text, so the pages announced are the pages written.
Offer FishermanInteraction::request_dialogue() {
    const std::vector<std::string> awarded = available_page_rewards();
    // A full bucket counts as well as an empty one, so a child who has filled hers is not given a
    // second.
    const bool has_bucket = SaveGame::get_item_count(item_ids::BUCKET_EMPTY) > 0 ||
                            SaveGame::get_item_count(item_ids::BUCKET_WATER) > 0;
    // The bucket comes with the first page, whether it is earned in this talk or already owned. A
    // child with no page gets none.
    const bool give_bucket =
        !has_bucket &&
        (!awarded.empty() || !SaveGame::get_unlocked_encyclopedia_text_pages().empty());
    // With nothing to give, no transaction is made and the talk goes straight to the progress
    // text.
    if (!awarded.empty() || give_bucket) {
        Dictionary additions;
        if (give_bucket) additions.set(FIRST_BUCKET_ITEM_ID, Variant(int64_t(1)));
        // Pages and bucket are written together. On failure the talk ends before any reward is
        // announced, and the next talk works out what is due from the save again.
        if (!SaveGame::reward_transaction(awarded, additions)) {
            dialogue_text = WORLD_SAVE_FAILED_TEXT;
            minigame_scene_path.clear();
            dialogue_action_label.clear();
            send_dialogue();
            return Offer::Done;
        }
    }
    // Pages are not bag items, so only a new bucket calls for a refresh.
    if (give_bucket) refresh_bag();
    if (awarded.empty()) {
        dialogue_text = progress_dialogue(give_bucket);
        minigame_scene_path.clear();
        dialogue_action_label.clear();
    } else {
        // New pages come with a button to the book; the progress text above clears both scene and
        // label so that it has none.
        dialogue_text = reward_dialogue(awarded, give_bucket);
        minigame_scene_path = scene_paths::DISCOVER;
        dialogue_action_label =
            loc_text(get_tree(), "world.fisherman.book_action", "Voir mon livre");
    }
    if (villager.debug_interaction) {
        std::string ids;
        for (const auto& a : awarded) ids += (ids.empty() ? "" : ", ") + a;
        engine::log_info("FishermanInteraction: pages donnees = [" + ids + "]");
    }
    send_dialogue();
    return Offer::Done;
}

}  // namespace pelko
