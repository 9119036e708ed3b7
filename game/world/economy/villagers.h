#pragma once
// The villagers who give and trade: the farmer (a seed whenever the child has none), the
// trading villager (up to two items into one, as often as the child can pay) and the
// fisherman (aquarium catches into picture-book pages, and the first bucket).
#include <memory>
#include <string>
#include <vector>

#include "game/data/animal_gameplay_database.h"
#include "game/data/quest_database.h"
#include "game/world/economy/economy_area.h"

namespace pelko {

struct FarmerSettings {
    int64_t seed_amount = 1;
};

class FarmerInteraction : public Villager {
  public:
    static constexpr const char* SEED_ITEM_ID = "seed";

    FarmerInteraction();
    FarmerSettings settings;

    Offer request_dialogue() override;
    std::shared_ptr<const engine::Texture> get_prompt_icon() override;

  protected:
    bool apply_own_setting(const std::string& key, const engine::Variant& value) override;
};

struct TradeSettings {
    std::string action_id = "craft_item";
    std::string action_label = "Echanger";
    std::string action_label_key;
    std::string required_item_id;
    int64_t required_item_count = 1;
    std::string required_second_item_id;
    int64_t required_second_item_count = 0;
    std::string output_item_id;
    int64_t output_item_count = 1;
    std::string ready_text;
    std::string missing_text;
    std::string success_text;
    std::string ready_text_key;
    std::string missing_text_key;
    std::string success_text_key;
};

class CraftingTradeInteraction : public Villager {
  public:
    CraftingTradeInteraction();
    TradeSettings settings;

    Offer request_dialogue() override;
    Offer execute_dialogue_action(const std::string& action_id) override;
    /// Whether the last `execute_dialogue_action` made the trade.
    bool last_trade_succeeded() const { return last_trade_ok_; }
    /// The output is set and the bag holds what both requirements ask, together.
    bool can_trade() const;

  protected:
    bool apply_own_setting(const std::string& key, const engine::Variant& value) override;

  private:
    void prepare_dialogue(bool just_traded);
    std::string amount_text(const std::string& id, int64_t count) const;
    std::string ingredient_text() const;
    /// The removal the trade makes: one summed count per canonical id.
    engine::Dictionary removals() const;
    bool last_trade_ok_ = false;
};

class FishermanInteraction : public Villager {
  public:
    static constexpr const char* GIVER_ID = "fisherman";
    static constexpr int PROGRESS_LINES_LIMIT = 4;
    static constexpr int REWARD_LINES_LIMIT = 7;
    static constexpr const char* FIRST_BUCKET_ITEM_ID = "bucket_empty";

    FishermanInteraction();

    Offer request_dialogue() override;

  protected:
    bool apply_own_setting(const std::string& key, const engine::Variant& value) override {
        (void)key;
        (void)value;
        return false;
    }

  private:
    std::vector<std::string> available_page_rewards();
    std::string animal_title(const std::string& animal_id);
    std::string progress_dialogue(bool bucket_given);
    std::string reward_dialogue(const std::vector<std::string>& awarded, bool bucket_given);

    QuestDatabase quests_;
    AnimalGameplayDatabase animals_;
};

}  // namespace pelko
