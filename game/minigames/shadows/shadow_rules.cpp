/*
 * Works out one round of the shadow game as plain numbers and picks, without touching a node. The
 * level held in ShadowLevel drives nearly everything: card count, round time, countdown drain,
 * look-alike distractors, mirrors and how fast the silhouette vanishes. Time left against the
 * limit then decides both the vanishing look and the points of an answer. ShadowLevel is the one
 * piece of state changed here, apart from the random generator that callers pass in, so the other
 * results follow from their arguments alone. Settings are clamped where they are used, since a
 * scene can override them.
 */
#include "game/minigames/shadows/shadow_rules.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/strings.h"

namespace pelko::shadows {

using S = ShadowSettings;

// Binds each setting's text key to its member, so a scene value can be written by name. The table
// is built on the first call and shared afterwards; a new member of ShadowSettings needs a row
// here to be reachable by its key.
const engine::FieldTable<ShadowSettings>& shadow_settings_table() {
    static const engine::FieldTable<ShadowSettings> table{
        "ShadowGame",
        {
            {"choices_per_round", &S::choices_per_round},
            {"next_round_delay", &S::next_round_delay},
            {"dark_choice_cards", &S::dark_choice_cards},
            {"dark_choice_card_color", &S::dark_choice_card_color},
            {"dark_choice_card_border_color", &S::dark_choice_card_border_color},
            {"dark_choice_correct_color", &S::dark_choice_correct_color},
            {"dark_choice_correct_border_color", &S::dark_choice_correct_border_color},
            {"dark_choice_retry_color", &S::dark_choice_retry_color},
            {"dark_choice_retry_border_color", &S::dark_choice_retry_border_color},
            {"timer_enabled", &S::timer_enabled},
            {"base_round_time", &S::base_round_time},
            {"minimum_round_time", &S::minimum_round_time},
            {"time_loss_per_difficulty", &S::time_loss_per_difficulty},
            {"timer_drain_speed_per_difficulty", &S::timer_drain_speed_per_difficulty},
            {"rounds_per_difficulty_step", &S::rounds_per_difficulty_step},
            {"max_choices_per_round", &S::max_choices_per_round},
            {"similar_choices_start_difficulty", &S::similar_choices_start_difficulty},
            {"perfect_time_threshold", &S::perfect_time_threshold},
            {"half_time_threshold", &S::half_time_threshold},
            {"wrong_answer_time_penalty_ratio", &S::wrong_answer_time_penalty_ratio},
            {"perfect_points", &S::perfect_points},
            {"fast_points", &S::fast_points},
            {"slow_points", &S::slow_points},
            {"mirror_horizontal_start_difficulty", &S::mirror_horizontal_start_difficulty},
            {"mirror_vertical_start_difficulty", &S::mirror_vertical_start_difficulty},
            {"vanishing_shadow_start_difficulty", &S::vanishing_shadow_start_difficulty},
            {"vanishing_shadow_base_time_ratio", &S::vanishing_shadow_base_time_ratio},
            {"vanishing_shadow_fast_time_ratio", &S::vanishing_shadow_fast_time_ratio},
            {"vanishing_shadow_time_ratio_loss", &S::vanishing_shadow_time_ratio_loss},
            {"vanishing_shadow_min_scale", &S::vanishing_shadow_min_scale},
            {"vanishing_shadow_min_alpha", &S::vanishing_shadow_min_alpha},
        }};
    return table;
}

namespace {
// Kept at 1 or more because note_success divides by it.
int step_of(const S& s) {
    return std::max(s.rounds_per_difficulty_step, 1);
}
double clamp01(double v) {
    return engine::clamp_safe(v, 0.0, 1.0);
}

// Matched against the trimmed id, with case significant. The primate family comes from this list
// alone, as no group name gives it.
const std::set<std::string>& primate_ids() {
    static const std::set<std::string> ids{"babouin", "capucin",     "chimpanze",
                                           "gorille", "lemurien",    "macaque_japonais",
                                           "nasique", "orang_outan", "singe_hurleur"};
    return ids;
}
// Being listed here does two things in shadow_family_keys: it gives "fish" and it withholds
// "aquatic".
const std::set<std::string>& fish_ids() {
    static const std::set<std::string> ids{
        "arapaima",      "arowana", "brochet", "carpe_koi",    "morue",  "perche", "poisson_beta",
        "poisson_clown", "piranha", "requin",  "requin_blanc", "saumon", "thon",   "truite"};
    return ids;
}
std::string id_of(const engine::Dictionary& d) {
    return engine::trim(d.get("id").as_string());
}
}  // namespace

void ShadowLevel::note_success(const S& s) {
    ++successful_rounds;
    // Integer division: with 3 rounds per step, successes 0 to 2 give level 0 and the third gives
    // level 1.
    difficulty_level = successful_rounds / step_of(s);
}

void ShadowLevel::note_miss(const S& s) {
    difficulty_level = std::max(difficulty_level - 1, 0);
    // The count has to drop with the level, or the next note_success would compute the old level
    // again. With steps of 3, a miss at level 2 and 7 successes leaves level 1 and 3 successes, so
    // three more right answers are needed to climb back. At level 0 a miss clears the count.
    successful_rounds = std::min(successful_rounds, difficulty_level * step_of(s));
}

int round_choice_count(const S& s, int level, int pool_size) {
    // The cap stays within 2 to 4, which also keeps the bounds of the clamp below in order.
    const int cap = std::min(std::max(s.max_choices_per_round, 2), 4);
    // One more card for every three levels: with the default 3, levels 0 to 2 ask for 3 cards and
    // level 3 asks for 4. The pool size is applied last, so a pool of one animal gives 1 and an
    // empty pool 0, below the usual minimum of 2.
    const int wanted = std::max(s.choices_per_round, 2) + std::max(level, 0) / 3;
    return std::min(std::clamp(wanted, 2, cap), std::max(pool_size, 0));
}

// With the defaults, level 4 gives 18 - 4 * 0.75 = 15 seconds, and the 6 second floor is reached
// at level 16.
double round_time_for_difficulty(const S& s, int level) {
    if (!s.timer_enabled) return 0.0;
    return std::max(s.minimum_round_time,
                    s.base_round_time - std::max(level, 0) * s.time_loss_per_difficulty);
}

// Adds to the pressure of the shorter limit: at level 5 the default rate is 1 + 5 * 0.06 = 1.3. A
// negative setting counts as 0, so the countdown never runs slower than real time.
double timer_drain(const S& s, int level) {
    return std::max(1.0 + std::max(level, 0) * std::max(s.timer_drain_speed_per_difficulty, 0.0),
                    1.0);
}

VanishLook vanishing_look(const S& s, int level, double time_left, double limit) {
    VanishLook look;
    // The untouched look is full size at the normal opacity. Leaving here on a zero limit also
    // keeps the division below valid.
    if (!s.timer_enabled || level < s.vanishing_shadow_start_difficulty || limit <= 0.0)
        return look;
    const double elapsed = 1.0 - clamp01(time_left / limit);
    const double fast = engine::clamp_safe(s.vanishing_shadow_fast_time_ratio, 0.08, 1.0);
    const double base = engine::clamp_safe(s.vanishing_shadow_base_time_ratio, 0.08, 1.0);
    // Share of the round in which the silhouette finishes vanishing. It shrinks with each level
    // past the start: by default 0.68 at level 8, 0.52 at level 10, and 0.32 from level 13 on. The
    // bounds are sorted with min and max so the clamp still has a valid range when the fast ratio
    // is set above the base one.
    const double share =
        engine::clamp_safe(base - std::max(level - s.vanishing_shadow_start_difficulty, 0) *
                                      std::max(s.vanishing_shadow_time_ratio_loss, 0.0),
                           std::min(fast, base), std::max(fast, base));
    const double progress = clamp01(elapsed / std::max(share, 0.01));
    // An exponent below 1 makes the change quick at first and gentler towards the end. At level 8
    // with 7.92 of 12 seconds left, elapsed is 0.34 and progress 0.5, which eases to about 0.61;
    // the scale is then about 0.49 and the opacity about 0.42.
    const double eased = std::pow(progress, 0.72);
    const double min_scale = engine::clamp_safe(s.vanishing_shadow_min_scale, 0.02, 1.0);
    const double min_alpha = engine::clamp_safe(s.vanishing_shadow_min_alpha, 0.0, 0.98);
    look.scale = 1.0 + (min_scale - 1.0) * eased;
    look.alpha = SILHOUETTE_ALPHA + (min_alpha - SILHOUETTE_ALPHA) * eased;
    return look;
}

int timed_points(const S& s, double time_left, double limit) {
    if (!s.timer_enabled || limit <= 0.0) return 0;
    const double share = clamp01(time_left / limit);
    // Taking the higher threshold keeps the top award from being given below the half-time mark if
    // the two settings are swapped. With the defaults and a 12 second limit, 9 seconds left gives
    // 2 points, 6 gives 1, and anything less gives -1.
    if (share >= std::max(s.perfect_time_threshold, s.half_time_threshold)) return s.perfect_points;
    if (share >= s.half_time_threshold) return s.fast_points;
    return s.slow_points;
}

// An animal can belong to several families, and each key appears once however many sources name
// it. An animal in none of them yields an empty list.
std::vector<std::string> shadow_family_keys(const engine::Dictionary& animal) {
    std::vector<std::string> keys;
    auto add = [&keys](const char* key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    const std::string id = id_of(animal);
    if (primate_ids().count(id)) add("primate");
    const bool fish = fish_ids().count(id) > 0;
    if (fish) add("fish");
    // The single "group" and the "groups" list are read together; repeats between them are dropped
    // by add.
    std::vector<std::string> groups{animal.get("group").as_string()};
    const engine::Variant listed = animal.get("groups");
    if (listed.is_array())
        for (const engine::Variant& g : listed.array()) groups.push_back(g.as_string());
    for (const std::string& raw : groups) {
        const std::string g = engine::to_lower(engine::trim(raw));
        if (g == "bird") add("bird");
        // Listed fish stay out of "aquatic", so a shark is matched with other fish and not with
        // every animal that lives in water.
        if (g == "aquatic" && !fish) add("aquatic");
        if (g == "insect") add("insect");
        if (g == "farm") add("farm");
    }
    return keys;
}

// Makes up to two passes over the pool, look-alikes and then everyone, sharing one set of used
// ids. The result is shorter than `count` when the pool has too few distinct ids, and look-alikes
// come first in it.
std::vector<int> pick_shadow_distractors(const std::vector<engine::Dictionary>& pool,
                                         const engine::Dictionary& target, int count, int level,
                                         const S& s, engine::Random& random) {
    std::vector<int> picked;
    if (count <= 0) return picked;
    std::set<std::string> taken{id_of(target)};
    // Takes its list by value, so the shuffle does not disturb the caller's copy.
    auto take = [&](std::vector<int> order) {
        random.shuffle(order);
        for (int i : order) {
            if (int(picked.size()) >= count) return;
            const std::string id = id_of(pool[size_t(i)]);
            // Checked again at this point because two pool records may carry the same id, and both
            // can be in `order`.
            if (id.empty() || taken.count(id)) continue;
            taken.insert(id);
            picked.push_back(i);
        }
    };
    if (level >= s.similar_choices_start_difficulty) {
        const std::vector<std::string> families = shadow_family_keys(target);
        std::vector<int> alike;
        for (size_t i = 0; i < pool.size() && !families.empty(); ++i) {
            const std::string id = id_of(pool[i]);
            if (id.empty() || taken.count(id)) continue;
            for (const std::string& f : shadow_family_keys(pool[i]))
                if (std::find(families.begin(), families.end(), f) != families.end()) {
                    alike.push_back(int(i));
                    // One shared family is enough; going on would list the same index twice.
                    break;
                }
        }
        take(alike);
    }
    std::vector<int> all(pool.size());
    for (size_t i = 0; i < pool.size(); ++i) all[i] = int(i);
    // Fills the places the look-alikes left open. Animals already picked come round again here and
    // are skipped through `taken`.
    take(all);
    return picked;
}

// A number is drawn only for a mirror whose level has been reached, so the random sequence
// advances by zero, one or two steps. By default levels 3 to 5 can mirror horizontally only, and
// from level 6 the two flips are decided independently.
ShadowMirrors configure_round_mirrors(const S& s, int level, engine::Random& random) {
    ShadowMirrors m;
    if (level >= s.mirror_horizontal_start_difficulty) m.horizontal = random.randf() < 0.5;
    if (level >= s.mirror_vertical_start_difficulty) m.vertical = random.randf() < 0.5;
    return m;
}

engine::Vector2 fit_size(engine::Vector2 picture, engine::Vector2 box) {
    if (picture.x <= 1.0 || picture.y <= 1.0) return box;
    // The tighter side decides: a 400 by 200 picture in a 100 by 100 box gets min(0.25, 0.5) =
    // 0.25 and becomes 100 by 50. Small pictures are enlarged by the same rule.
    const double f = std::max(std::min(box.x / picture.x, box.y / picture.y), 0.01);
    return picture * f;
}

}  // namespace pelko::shadows
