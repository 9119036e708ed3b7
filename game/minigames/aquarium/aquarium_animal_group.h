#pragma once
// AquariumAnimalGroup: one spawned group of a single species that moves as a unit (a school
// crossing, a habitat patrol, a bobbing jellyfish, a shy animal popping up, the kraken). The
// group owns its movement, its members' layout and facing, its member records and its own end;
// what a tap does belongs to the screen.
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/node2d.h"
#include "engine/core/random.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace engine {
class Texture;
}

namespace pelko::aquarium {

/// One aquarium animal on screen. The group and the screen hold the same object, so a change
/// made by either side is seen by both.
struct AquariumMemberData {
    std::string id;
    std::string title = "Poisson";
    std::string translation_key;
    /// The French title is feminine: the texts naming the animal agree with it.
    bool feminine = false;
    bool catchable = false;
    std::string requires_item;
    bool rare = false;
    std::string special;
    std::string special_type;
    int touches_required = 1;
    int touches_received = 0;
    bool gives_quest_fish = true;
    bool returns_to_abyss = false;
    int spawn_cooldown_spawns = 0;
    std::string population_kind;
    bool source_faces_right = false;
    engine::Vector2 base_scale{1.0, 1.0};
    std::string encounter_state = "active";
    double hit_timer = 0.0;
    double hit_duration = 0.0;
    double zap_timer = 0.0;
};
using MemberDataRef = std::shared_ptr<AquariumMemberData>;

/// What the screen hands to `setup`; out-of-range values are clamped there.
struct AquariumGroupConfig {
    engine::Dictionary entry;
    std::string animal_id;
    engine::Dictionary profile;
    int group_size = 1;
    std::string zone_id;
    std::string population_kind = "ambient";
    std::string movement;
    std::string depth;
    engine::Vector2 direction{1.0, 0.0};
    double speed = 40.0;
    std::shared_ptr<const engine::Texture> texture;
    engine::Rect2 area_rect{0, 0, 100, 100};
    bool has_zone_rect = false;
    engine::Rect2 zone_rect;
    bool has_spawn_position = false;
    engine::Vector2 spawn_position;
    bool has_anchor_position = false;
    engine::Vector2 anchor_position;
    int z_index = 0;
    bool fish_texture_faces_right = false;
    bool kraken_boss = false;
    double kraken_approach_duration = 15.0;
    double kraken_fade_in_duration = 3.5;
    double kraken_lunge_duration = 0.38;
    double kraken_lunge_scale_multiplier = 2.2;
    double kraken_start_scale = 0.42;
    double kraken_target_scale = 1.18;
    int kraken_start_z_index = -24;
    int kraken_target_z_index = 260;
};

class AquariumAnimalGroup : public engine::Node2D {
  public:
    /// Time of the sink back to the abyss (s).
    static constexpr double ABYSS_DURATION = 1.55;
    /// Tint of the kraken while it comes.
    static constexpr engine::Color KRAKEN_TINT{0.82, 0.9, 1.0, 1.0};

    explicit AquariumAnimalGroup(engine::Random* rng = nullptr);

    /// Emitted once, synchronously, from the operation that ended the group.
    engine::Signal<AquariumAnimalGroup*> finished;

    void setup(const AquariumGroupConfig& config);
    /// Advances the group; nothing once it is ending. What the rules compute reaches the node
    /// only at `show_swim`, except in the group's own scenes, which show at every step.
    void update_group(double delta);
    /// Puts where the rules have the group, and its facing, on the node.
    void show_swim();
    /// Where the rules have the group now (the node may still show an earlier place).
    engine::Vector2 swim_position() const { return at_; }
    /// In the kraken's coming or the sink to the abyss, which show at every step.
    bool in_own_scene() const;
    /// Members, leader first (a copy).
    std::vector<engine::Sprite2D*> member_nodes() const { return members_; }
    /// The shared record of a member; null for a node that is not one.
    MemberDataRef data_for_member_reference(const engine::Node* member) const;
    /// Replaces a member's record by a copy (the two objects are then separate).
    void set_data_for_member(const engine::Node* member, const AquariumMemberData& data);
    /// Hands the member to the group's parent with the look it had on screen; the last one ends
    /// the group before this returns. Null for a node that is not a member.
    engine::Sprite2D* release_member_for_capture(engine::Node* member);
    void finish_group();
    void begin_abyss_return();
    int active_member_count() const { return int(members_.size()); }
    bool is_special_encounter() const;

    // Identity, copied at setup.
    std::string animal_id, visual_role, population_kind, movement_type, depth_layer, spawn_mode,
        zone_id;
    bool catchable = false, rare = false, returns_to_abyss = false, gives_quest_fish = true;
    std::string special, special_type;
    int spawn_cooldown_spawns = 0;

    // Movement.
    engine::Vector2 direction{1.0, 0.0};
    double speed = 40.0;
    engine::Vector2 base_position;
    double group_wiggle = 0.0, group_wiggle_speed = 0.6, amplitude = 4.0;
    engine::Rect2 area_rect, zone_rect;
    engine::Vector2 anchor_position;
    bool entering_anchor = false;
    std::string state = "active";
    double state_timer = 0.0;
    double target_y = 0.0, bottom_y = 0.0;
    bool removing = false;

    // Kraken.
    bool kraken_boss = false;
    double kraken_approach_duration = 15.0, kraken_fade_in_duration = 3.5,
           kraken_lunge_duration = 0.38, kraken_lunge_scale_multiplier = 2.2,
           kraken_start_scale = 0.42, kraken_target_scale = 1.18;
    int kraken_start_z_index = -24, kraken_target_z_index = 260;
    double kraken_approach_timer = 0.0;

    /// The member offsets from the group's origin, leader first.
    const std::vector<engine::Vector2>& member_layout_offsets() const { return offsets_; }
    double layout_vertical_spacing() const { return layout_vertical_spacing_; }

  private:
    double uniform(double a, double b) { return rng_->randf_range(a, b); }
    double depth_height(const std::string& depth);
    bool patrols_anchor() const;
    void create_member(int i, int n, const engine::Dictionary& entry,
                       const std::shared_ptr<const engine::Texture>& texture);
    void step_crossing(double delta);
    void step_float(double delta);
    void step_crawl(double delta);
    bool step_towards_anchor(double delta);
    engine::Rect2 patrol_rect() const;
    void bounce(const engine::Rect2& r, engine::Vector2 pos);
    void draw_patrol_direction();
    void step_vertical_pop(double delta);
    void step_abyss(double delta);
    void begin_kraken_approach();
    void step_kraken(double delta);
    void set_shown(bool shown);
    void place(engine::Vector2 p);
    void follow_outside_move();
    void layout_members();
    void orient_members(bool force);

    engine::Random own_rng_;
    // Where the rules have the group, and where its node was last put.
    engine::Vector2 at_, shown_;
    engine::Random* rng_ = nullptr;
    std::vector<engine::Sprite2D*> members_;
    std::vector<MemberDataRef> member_data_;
    std::vector<double> wiggles_;
    std::vector<bool> faces_right_;
    std::vector<engine::Vector2> offsets_;
    bool layout_dirty_ = true;
    double layout_spacing_ = 42.0, layout_vertical_spacing_ = 13.44, layout_jitter_ = 6.0;
    int last_orientation_sign_ = 0;
    bool source_faces_right_default_ = false;
    engine::Dictionary profile_;
    double abyss_timer_ = 0.0;
    engine::Vector2 abyss_start_, abyss_target_;
    double abyss_start_scale_ = 1.0;
    double kraken_lunge_timer_ = 0.0;
    engine::Vector2 kraken_start_pos_, kraken_target_pos_, lunge_start_pos_, lunge_target_pos_;
    double lunge_start_scale_ = 1.0, lunge_target_scale_ = 1.0;
};

}  // namespace pelko::aquarium
