/*
 * Runs the letter tracing screen: it shows a letter, lets the child fill or trace it, then shows
 * an animal card and can move to another letter. _ready builds or adopts the nodes, loads the
 * alphabet and calls update_letter, which resets the round for the letter at index_. The canvas's
 * checker reports back by signals, and a completed trace starts the success_sequence coroutine.
 * generation_ numbers the rounds, so a sequence that wakes up after its round was dropped stops.
 * completing_ blocks a second completion and level changes in the meantime.
 */
#include "game/minigames/letters/letters_game.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/core/loc_text.h"
#include "game/core/music_catalog.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/minigames/letters/letter_alphabet.h"
#include "game/ui/press_feedback.h"
#include "game/ui/ui_style.h"

namespace pelko::letters {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

namespace {

const engine::FieldTable<LettersGameSettings> LETTERS_TUNING{
    "LettersGame",
    {{"reuse_scene_nodes", &LettersGameSettings::reuse_scene_nodes},
     {"editable_letter_shapes_path", &LettersGameSettings::editable_letter_shapes_path},
     {"start_level", &LettersGameSettings::start_level, engine::FieldRule::range(1, 2)},
     {"show_manual_trace_controls", &LettersGameSettings::show_manual_trace_controls},
     {"auto_advance_after_success", &LettersGameSettings::auto_advance_after_success},
     {"auto_advance_random_letters", &LettersGameSettings::auto_advance_random_letters},
     {"success_auto_advance_delay", &LettersGameSettings::success_auto_advance_delay,
      engine::FieldRule::range(0, 60)}}};

const Color CARD_INK(0.27, 0.17, 0.1, 1.0);

// A missing node and a node of another type both come out as null, which lets build_ui treat them
// alike and create its own.
template <class T>
T* child_as(engine::Node* self, const char* name) {
    return dynamic_cast<T*>(self->get_node(name));
}

}  // namespace

LettersGame::LettersGame() : engine::Control("LettersGame") {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // Mixes the clock with the object's address, so letter and animal picks vary from run to run.
    rng_.set_seed(uint64_t(now) ^ uint64_t(reinterpret_cast<uintptr_t>(this)));
}

bool LettersGame::set_value(const std::string& key, const engine::Variant& value) {
    if (LETTERS_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

std::string LettersGame::current_letter() const {
    // Also the answer before the alphabet is loaded, which makes "A" the letter the first
    // refresh_alphabet looks for.
    if (letters_.empty()) return "A";
    return letters_[size_t(std::clamp(index_, 0, int(letters_.size()) - 1))];
}

std::string LettersGame::status_text() const {
    return status_ ? status_->get_text() : std::string();
}

bool LettersGame::reward_visible() const {
    return card_ && card_->is_visible();
}

std::string LettersGame::locale() const {
    if (auto* l = localization_service(get_tree())) return l->get_locale();
    return "fr";
}

std::string LettersGame::loc(const char* key, const char* fallback) const {
    return loc_text(get_tree(), key, fallback);
}

void LettersGame::_ready() {
    // level_ is 1 or 2 from here on, whatever the setting holds; set_level clamps the same way,
    // and other code often tests only for 2.
    level_ = std::clamp(settings.start_level, 1, 2);
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    build_ui();
    // The is_connected_to tests here and below keep a second _ready from connecting a handler
    // twice.
    if (auto* l = localization_service(get_tree()); l && !l->locale_changed.is_connected_to(this))
        l->locale_changed.connect(this, [this](const std::string&) { on_locale_changed(); });
    if (engine::Viewport* vp = get_viewport(); vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] { layout_ui(); });
    if (!resized.is_connected_to(this)) resized.connect(this, [this] { layout_ui(); });
    apply_texts();
    if (auto* music = service<MusicManager>(MusicManager::SERVICE_NAME))
        music->play_music_playlist(MusicCatalog::CHILD_GAME_PLAYLIST);
    refresh_alphabet();
    // The screen opens on the first letter of the alphabet, wherever refresh_alphabet found "A".
    index_ = 0;
    update_letter();
}

// Works in passes: adopt scene nodes by name, create those still missing, then connect signals,
// build the reward card and sort the children. layout_ui comes last because it places nodes that
// must exist by then.
void LettersGame::build_ui() {
    const bool reuse = settings.reuse_scene_nodes;
    // Leaves `ref` untouched when reuse is off or nothing fitting was found, so the `if (!ref)`
    // checks below decide what to create.
    auto bind = [&](auto& ref, auto* found) {
        if (reuse && found) ref = found;
    };
    using engine::Button;
    bind(background_, child_as<engine::ColorRect>(this, "Background"));
    bind(letter_image_, child_as<engine::TextureRect>(this, "LetterImage"));
    bind(canvas_, child_as<LetterTraceCanvas>(this, "TraceCanvas"));
    bind(status_, child_as<engine::Label>(this, "StatusLabel"));
    // Ties a button member to its node name and first caption, so that adopting and creating
    // buttons run over the same table.
    struct Slot {
        engine::WeakRef<Button>* ref;
        const char* name;
        const char* caption;
    };
    const Slot slots[] = {{&menu_, "MenuButton", "Menu"},
                          {&previous_, "PreviousButton", "<"},
                          {&next_, "NextButton", ">"},
                          {&random_, "RandomButton", "Surprise"},
                          {&level_one_, "LevelOneButton", "1"},
                          {&level_two_, "LevelTwoButton", "2"},
                          {&trace_, "TraceButton", "Tracer"},
                          {&clear_, "ClearTraceButton", "Effacer"},
                          {&validate_, "ValidateTraceButton", "Valider"}};
    for (const Slot& s : slots) bind(*s.ref, child_as<Button>(this, s.name));

    if (!background_) background_ = add_new_child<engine::ColorRect>("Background");
    background_->set_color(Color(0.86, 0.94, 1.0));
    background_->set_mouse_filter(engine::MouseFilter::Ignore);
    if (!letter_image_) letter_image_ = add_new_child<engine::TextureRect>("LetterImage");
    letter_image_->set_mouse_filter(engine::MouseFilter::Ignore);
    letter_image_->set_expand_mode(engine::ExpandMode::IgnoreSize);
    letter_image_->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    // Looked up before a foreign canvas node is renamed, since the path may run through it.
    engine::Node* shapes = get_node(settings.editable_letter_shapes_path);
    if (!canvas_) {
        // A scene node of another kind under the canvas's name is renamed out of the way.
        if (engine::Node* other = get_node("TraceCanvas")) other->set_name("TraceCanvasScene");
        canvas_ = add_new_child<LetterTraceCanvas>("TraceCanvas");
    }
    // Tracing stays off while the screen is being built; update_letter turns it on once the canvas
    // has its letter.
    canvas_->set_trace_enabled(false);
    canvas_->set_editable_shape_root(shapes);
    if (!status_) status_ = add_new_child<engine::Label>("StatusLabel");
    status_->set_text("");
    status_->set_horizontal_alignment(engine::HAlign::Center);
    status_->set_vertical_alignment(engine::VAlign::Center);
    status_->add_theme_font_size_override("font_size", 22);
    status_->add_theme_color_override("font_color", ui::INK);
    status_->set_mouse_filter(engine::MouseFilter::Ignore);
    for (const Slot& s : slots) {
        // An adopted button keeps the look, caption and focus mode it has in the scene; only
        // created ones are styled here.
        if (*s.ref) continue;
        Button* b = add_new_child<Button>(s.name);
        ui::FlatButtonLook look;
        look.border = ui::INK;
        ui::style_flat_button(*b, look, 18);
        b->set_focus_mode_none();
        b->set_text(s.caption);
        PressFeedback::attach(*b);
        *s.ref = b;
    }
    trace_->set_visible(settings.show_manual_trace_controls);
    validate_->set_visible(settings.show_manual_trace_controls);

    auto connect = [this](engine::Button* b, auto fn) {
        if (b && !b->pressed.is_connected_to(this)) b->pressed.connect(this, fn);
    };
    connect(menu_.get(), [this] { return_menu(); });
    connect(previous_.get(), [this] { previous_letter(); });
    connect(next_.get(), [this] { next_letter(); });
    connect(random_.get(), [this] { random_letter(); });
    connect(level_one_.get(), [this] { set_level(1); });
    connect(level_two_.get(), [this] { set_level(2); });
    connect(trace_.get(), [this] { toggle_trace(); });
    connect(clear_.get(), [this] { clear_trace(); });
    connect(validate_.get(), [this] { validate_trace(); });
    LetterTraceChecker& c = canvas_->checker();
    // One test stands for all five connections, since they are made together.
    if (!c.guide_point_hit.is_connected_to(this)) {
        c.guide_point_hit.connect(this, [this](int n, int t) { on_guide_point_hit(n, t); });
        c.trace_completed.connect(this, [this] { complete_letter_round(); });
        c.trace_failed.connect(this, [this] { on_trace_failed(); });
        // Shares the failure handler, because its text tells the child to watch the finger, which
        // also fits the start of the tutorial.
        c.tutorial_started.connect(this, [this] { on_trace_failed(); });
        c.tutorial_finished.connect(this, [this](bool) { on_tutorial_finished(); });
    }

    // The reward card.
    card_ = add_new_child<engine::PanelContainer>("LetterAnimalReward");
    auto box = ui::flat_box(Color(1.0, 0.97, 0.9, 1.0), Color(0.72, 0.5, 0.3), 4.0, 26.0, 0.0);
    box->content_margin_left = box->content_margin_right = 22;
    box->content_margin_top = box->content_margin_bottom = 16;
    card_->add_theme_stylebox_override("panel", box);
    // The card and its contents ignore the mouse, so they do not catch presses meant for controls
    // they overlap.
    card_->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* column = card_->add_new_child<engine::VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 12);
    column->set_mouse_filter(engine::MouseFilter::Ignore);
    card_name_ = column->add_new_child<engine::RichTextLabel>("AnimalName");
    card_name_->set_custom_minimum_size({0, 58});
    card_name_->add_theme_font_size_override("normal_font_size", 36);
    card_name_->add_theme_font_size_override("bold_font_size", 36);
    card_name_->add_theme_color_override("default_color", CARD_INK);
    card_name_->set_mouse_filter(engine::MouseFilter::Ignore);
    card_image_ = column->add_new_child<engine::TextureRect>("AnimalImage");
    card_image_->set_expand_mode(engine::ExpandMode::IgnoreSize);
    card_image_->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    // The picture takes the height left over by the name line, which keeps at least 58 px.
    card_image_->set_v_size_flags(engine::SizeExpandFill);
    card_image_->set_mouse_filter(engine::MouseFilter::Ignore);
    card_->hide();

    // Back to front.
    engine::Node* order[] = {background_.get(), letter_image_.get(), canvas_.get(),    card_,
                             status_.get(),     menu_.get(),         previous_.get(),  next_.get(),
                             random_.get(),     level_one_.get(),    level_two_.get(), trace_.get(),
                             clear_.get(),      validate_.get()};
    // Counts only direct children of the screen, so an adopted node that sits deeper in the scene
    // leaves no gap in the order.
    int place = 0;
    for (engine::Node* n : order)
        if (n && n->get_parent() == this) move_child(n, place++);
    layout_ui();
}

Rect2 LettersGame::letter_box_in(const Rect2& c) {
    // The letter stands in the box's centred square, and the picture's sides beyond it are
    // empty: the square is made as large as the content area allows, and in a narrow area the
    // box reaches past its sides, where nothing is drawn.
    const double aspect = LETTER_BOX_WIDTH / LETTER_BOX_HEIGHT;
    // In a content area of 304 by 500, h is 304. When w comes out larger than 304, the x offset
    // below is negative and the box sticks out equally on both sides.
    const double h = std::min(c.size.y, c.size.x), w = h * aspect;
    return Rect2(c.position + (c.size - Vector2(w, h)) * 0.5, {w, h});
}

void LettersGame::layout_ui() {
    Vector2 vp = get_viewport_rect().size;
    // Written as a negated test so that a NaN size also falls back to 960 by 540.
    if (!(vp.x >= 1.0 && vp.y >= 1.0)) vp = {960, 540};
    const double W = vp.x, H = vp.y;
    auto place = [](engine::Control* c, double x, double y, double w, double h) {
        if (!c) return;
        c->set_anchors_preset(engine::LayoutPreset::TopLeft);
        c->set_position({x, y});
        c->set_size({std::max(1.0, w), std::max(1.0, h)});
    };
    // A phone held sideways has no room for a status line and a button row under the
    // letter: the arrows flank it, and the line and the buttons share one row at the bottom.
    const bool sideways = W > H && H < 480;
    const double top = sideways ? 76 : 86;
    // On a narrow phone the letter fills the width, so its outer guide bubbles need room
    // inside the screen's edges.
    const double side_room = sideways ? 104.0 : H <= W ? 28.0 : W < 480 ? 56.0 : 68.0;
    // C and D are the width and height of the content area. A 960 by 540 window gives 904 by 278,
    // a 360 by 800 phone 248 by 538, and the same phone sideways at 800 by 360 gives 592 by 214.
    const double C = std::max(160.0, W - 2 * side_room);
    const double D = sideways ? std::max(120.0, H - top - 70) : std::max(180.0, H - 262.0);
    content_ = Rect2(side_room, top, C, D);
    letter_box_ = letter_box_in(content_);
    place(background_.get(), 0, 0, W, H);
    const double bar_y = sideways ? 12 : 16;
    place(menu_.get(), 16, bar_y, 116, 54);
    // On a narrow phone the centred pair would sit on the menu button: it moves right of it.
    const double levels_left = std::max((W - 126) / 2, 16.0 + 116.0 + 12.0);
    place(level_one_.get(), levels_left, bar_y, 58, 54);
    place(level_two_.get(), levels_left + 68, bar_y, 58, 54);
    // Picture and canvas share one rectangle, so traced points line up with the letter drawn under
    // them.
    for (engine::Control* c : {static_cast<engine::Control*>(letter_image_.get()),
                               static_cast<engine::Control*>(canvas_.get())})
        place(c, letter_box_.position.x, letter_box_.position.y, letter_box_.size.x,
              letter_box_.size.y);
    // Upright, the letter takes the whole width and the arrows would cover its sides: they
    // go to the ends of the button row instead.
    const bool upright = H > W;
    if (!upright) {
        // Subtracting 41, half the arrow's height of 82, centres the arrow at 46% of the content
        // height.
        place(previous_.get(), 20, top + 0.46 * D - 41, 76, 82);
        place(next_.get(), W - 96, top + 0.46 * D - 41, 76, 82);
    }
    const double S = sideways ? D : std::max(120.0, H - 262.0);
    // The card is 220 to 600 px wide and at most 520 px high. At 960 by 540 it becomes 600 by 278.
    const double cw = std::min(600.0, std::max(220.0, W - 224.0)), ch = std::min(520.0, S);
    place(card_, (W - cw) / 2, top + (S - ch) / 2, cw, ch);
    // A pivot in the middle makes the card grow from its centre when show_reward scales it; the
    // letter picture gets the same for its success pop.
    if (card_) card_->set_pivot_offset({cw / 2, ch / 2});
    if (letter_image_) letter_image_->set_pivot_offset(letter_box_.size * 0.5);
    // On a phone the longest hints are wider than the screen: two lines in smaller type,
    // still between the letter and the buttons.
    const bool phone = W < 480;
    // Must come before the row is gathered, because only visible buttons are counted and given a
    // place.
    if (trace_) trace_->set_visible(settings.show_manual_trace_controls);
    if (validate_) validate_->set_visible(settings.show_manual_trace_controls);
    std::vector<engine::Button*> row;
    for (engine::Button* b : {random_.get(), trace_.get(), validate_.get(), clear_.get()})
        if (b && b->is_visible()) row.push_back(b);
    const double n = double(row.size());
    const double row_h = sideways ? 54 : 64;
    const double arrow_w = W < 480 ? 52 : 76, arrows_w = upright ? 2 * (arrow_w + 12) : 0;
    // Shares out the width left by margins, arrows and gaps, within limits. At 960 by 540 with two
    // buttons the share is 442, cut to 172. At 360 by 800 the arrows take 128, the share is 78,
    // and the minimum of 90 applies.
    const double b = sideways ? 112
                              : std::min(172.0, std::max(upright ? 90.0 : 96.0,
                                                         (W - 64 - arrows_w - 12 * (n - 1)) / n));
    const double row_w = row.empty() ? 0 : n * b + 12 * (n - 1);
    // Sideways the row sits at the bottom right, the status line to its left.
    double x = sideways ? W - 16 - row_w : (W - row_w) / 2;
    const double row_y = sideways ? H - 10 - row_h : H - 104;
    for (engine::Button* button : row) {
        place(button, x, row_y, b, row_h);
        x += b + 12;
    }
    if (upright) {
        // The min and max push the arrows outwards when the row is wide. At W = 360 with two 90 px
        // buttons the row is 192 wide and starts at 84, so the arrows stand at 16 and 292.
        place(previous_.get(), std::min(16.0, (W - row_w) / 2 - 12 - arrow_w), row_y, arrow_w,
              row_h);
        place(next_.get(), std::max(W - 16 - arrow_w, (W + row_w) / 2 + 12), row_y, arrow_w, row_h);
    }
    // Wrapped hints get a label 58 px high. On an upright phone it ends at H - 114, 10 px above
    // the button row; sideways it ends 12 px left of the row.
    const bool wrap = phone || sideways;
    if (status_) {
        status_->set_autowrap_mode(wrap ? engine::TextWrap::Word : engine::TextWrap::None);
        status_->add_theme_font_size_override("font_size", wrap ? 19 : 22);
    }
    if (sideways)
        place(status_.get(), 16, H - 62, W - 32 - row_w - 12, 58);
    else if (phone)
        place(status_.get(), 24, H - 172, W - 48, 58);
    else
        place(status_.get(), 24, H - 164, W - 48, 42);
    update_level_buttons();
}

void LettersGame::apply_texts() {
    if (menu_) {
        auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME);
        // The navigation service supplies the caption because it also decides where return_menu
        // leads; without it the plain menu text is used.
        menu_->set_text(nav ? nav->return_button_text() : loc("common.menu", "Menu"));
    }
    if (random_) random_->set_text(loc("letters.random", "Surprise"));
    if (trace_) trace_->set_text(loc("letters.trace", "Tracer"));
    if (clear_) clear_->set_text(loc("letters.clear_trace", "Effacer"));
    if (validate_) validate_->set_text(loc("common.validate", "Valider"));
    if (level_one_) level_one_->set_text("1");
    if (level_two_) level_two_->set_text("2");
}

void LettersGame::refresh_alphabet() {
    // Read before letters_ is replaced, so that the letter on screen can be found again in the new
    // alphabet. If it is not there, the first letter is shown.
    const std::string shown = current_letter();
    letters_ = LetterAlphabet::letters_for_locale(locale());
    auto it = std::find(letters_.begin(), letters_.end(), shown);
    index_ = it == letters_.end() ? 0 : int(it - letters_.begin());
    // Animals are matched by their title in the current language, so what was shown under the old
    // one no longer applies.
    last_animal_by_letter_.clear();
}

std::shared_ptr<engine::Texture> LettersGame::letter_picture(const std::string& letter) const {
    const std::string path = std::string(LETTER_IMAGE_ROOT) + "/" + letter + ".png";
    return PelkoTextureCache::texture(path);
}

void LettersGame::update_letter() {
    // Raised before anything else changes, so a success sequence still waiting for the old letter
    // gives up at its next check.
    ++generation_;
    hide_reward();
    // The animal and its texture are chosen at the start of the round, so the card has nothing
    // left to load when the trace succeeds.
    prepare_letter_animal();
    completing_ = false;
    const std::string letter = current_letter();
    std::shared_ptr<engine::Texture> picture = letter_picture(letter);
    if (letter_image_) {
        letter_image_->set_texture(picture);
        letter_image_->set_visible(picture != nullptr);
        letter_image_->set_scale({1, 1});
    }
    if (canvas_) {
        canvas_->set_letter(letter);
        // Without a letter picture, the canvas shows its own reference path so that there is still
        // something to follow.
        canvas_->set_reference_path_visible(picture == nullptr);
        canvas_->set_guided_trace_mode(level_ == 2);
        canvas_->set_trace_enabled(true);
    }
    set_reference_alpha(level_alpha());
    // Enables the level buttons too; update_level_buttons then sets their final state from
    // completing_, already cleared above.
    set_action_buttons_enabled(true);
    show_level_prompt();
    update_level_buttons();
}

void LettersGame::previous_letter() {
    if (letters_.empty()) return;
    // The size is added before the remainder because C++ gives a negative remainder for -1. With
    // 26 letters, index 0 goes to 25.
    index_ = (index_ - 1 + int(letters_.size())) % int(letters_.size());
    update_letter();
}

void LettersGame::next_letter() {
    if (letters_.empty()) return;
    index_ = (index_ + 1) % int(letters_.size());
    update_letter();
}

void LettersGame::random_letter() {
    // With a single letter the loop below would never find a different index.
    if (letters_.size() < 2) return;
    // Draws again until the index differs, so the button does not land on the letter already
    // shown.
    int i = index_;
    while (i == index_) i = int(rng_.randi_range(0, int64_t(letters_.size()) - 1));
    index_ = i;
    update_letter();
}

double LettersGame::level_alpha() const {
    return level_ == 2 ? LETTER_REFERENCE_ALPHA_TRACING : LETTER_REFERENCE_ALPHA_FILLING;
}

void LettersGame::set_reference_alpha(double a) {
    // The canvas and the picture get the same opacity, so the reference looks alike whichever of
    // them draws it.
    a = std::clamp(a, 0.0, 1.0);
    if (canvas_) canvas_->set_reference_alpha(a);
    if (letter_image_) letter_image_->set_modulate(Color(1, 1, 1, a));
}

void LettersGame::set_level(int level) {
    level = std::clamp(level, 1, 2);
    // The level cannot change while a success is playing out, as that would hide the card and
    // switch tracing back on halfway.
    if (completing_) return;
    if (level == level_) {
        // Pressing the active level keeps the current round and only refreshes the buttons.
        update_level_buttons();
        return;
    }
    level_ = level;
    hide_reward();
    if (canvas_) {
        canvas_->set_guided_trace_mode(level_ == 2);
        canvas_->set_trace_enabled(true);
    }
    set_reference_alpha(level_alpha());
    show_level_prompt();
    update_level_buttons();
}

void LettersGame::update_level_buttons() {
    if (level_one_) {
        // The level not in use is dimmed to 0.62 but can still be pressed, unless a completion is
        // running.
        level_one_->set_modulate(Color(1, 1, 1, level_ == 1 ? 1.0 : 0.62));
        level_one_->set_disabled(completing_);
    }
    if (level_two_) {
        level_two_->set_modulate(Color(1, 1, 1, level_ == 2 ? 1.0 : 0.62));
        level_two_->set_disabled(completing_);
    }
}

void LettersGame::set_status(const std::string& text) {
    if (status_) status_->set_text(text);
}

void LettersGame::show_level_prompt() {
    set_status(level_ == 2 ? loc("letters.trace_status", "Trace la lettre avec ton doigt")
                           : loc("letters.fill_status", "Remplis la lettre avec ton doigt"));
}

void LettersGame::on_guide_point_hit(int number, int total) {
    // The last point leaves the status alone, since completing the trace brings its own message.
    // Point 3 of 7 fills in "3" and "7"; 7 of 7 returns here.
    if (number >= total) return;
    std::string t = loc("letters.trace_progress", "Continue");
    t = fill_placeholder(t, "number", std::to_string(number));
    set_status(fill_placeholder(t, "total", std::to_string(total)));
}

void LettersGame::on_trace_failed() {
    set_status(loc("letters.trace_tutorial", "Regarde le doigt, puis essaie encore"));
    set_reference_alpha(level_alpha());
}

void LettersGame::on_tutorial_finished() {
    // A tutorial that ends during a completion must not overwrite the success message or the
    // success opacity.
    if (completing_) return;
    set_status(loc("letters.trace_user_turn", "À toi de tracer"));
    set_reference_alpha(level_alpha());
}

void LettersGame::clear_trace() {
    // Like update_letter, this drops a waiting success sequence, but it keeps the letter and the
    // animal already prepared for it.
    ++generation_;
    hide_reward();
    completing_ = false;
    if (canvas_) {
        canvas_->clear_trace();
        canvas_->set_trace_enabled(true);
    }
    set_reference_alpha(level_alpha());
    set_action_buttons_enabled(true);
    show_level_prompt();
    update_level_buttons();
}

void LettersGame::toggle_trace() {
    if (!canvas_) return;
    // A second press does the same again: tracing is turned on, with the level's opacity and
    // prompt restored.
    completing_ = false;
    canvas_->set_trace_enabled(true);
    set_reference_alpha(level_alpha());
    show_level_prompt();
}

void LettersGame::validate_trace() {
    if (!canvas_) return;
    if (canvas_->validate_trace()) {
        complete_letter_round();
        return;
    }
    canvas_->play_wrong_tutorial();
    // Set after the tutorial call, so this hint is the one that stays if the tutorial's start
    // signal fires during that call and sets its own text.
    set_status(loc("letters.trace_try_again", "Essaie encore en suivant les numéros"));
}

// The menu button is left out, so the child can still leave while the success sequence has the
// others disabled. Entries may be null.
std::vector<engine::Button*> LettersGame::action_buttons() const {
    return {previous_.get(),  next_.get(),  random_.get(), level_one_.get(),
            level_two_.get(), trace_.get(), clear_.get(),  validate_.get()};
}

void LettersGame::set_action_buttons_enabled(bool on) {
    for (engine::Button* b : action_buttons())
        if (b) b->set_disabled(!on);
}

void LettersGame::complete_letter_round() {
    // Completion can arrive from the checker's signal and from the validate button; the flag lets
    // only the first one start a sequence.
    if (completing_) return;
    completing_ = true;
    success_sequence(this, generation_);
}

// `generation` is the round's number at the start, held by value. After each wait it is compared
// with generation_, and a difference means another round, a cleared trace or a return to the menu
// has taken over.
engine::Sequence LettersGame::success_sequence(LettersGame* self, int generation) {
    self->set_action_buttons_enabled(false);
    self->update_level_buttons();
    if (self->canvas_) {
        self->canvas_->set_trace_enabled(false);
        self->canvas_->play_success_melt_animation();
    }
    self->set_status(self->loc("letters.trace_success", "Bravo ! La lettre brille"));
    self->set_reference_alpha(LETTER_REFERENCE_ALPHA_SUCCESS);
    engine::TextureRect* picture = self->letter_image_.get();
    if (picture && picture->is_visible()) {
        auto pop = self->create_tween();
        // The tween's callback holds a weak reference, so a picture freed during the pop is
        // skipped and not touched.
        engine::WeakRef<engine::TextureRect> weak(picture);
        auto set = [weak](double s) {
            if (weak) weak->set_scale({s, s});
        };
        // The pop swells to 1.1 in 0.13 s and settles in 0.18 s, so the card appears after about
        // 0.31 s.
        pop->tween_method(set, 1.0, 1.1, 0.13)
            .set_trans(engine::TransitionType::Back)
            .set_ease(engine::EaseType::Out);
        pop->tween_method(set, 1.1, 1.0, 0.18)
            .set_trans(engine::TransitionType::Sine)
            .set_ease(engine::EaseType::Out);
        co_await engine::wait_tween(self, pop);
    } else {
        // Without a picture there is no pop to wait for, and the card follows on the next frame.
        co_await engine::next_frame(self);
    }
    if (self->generation_ != generation) co_return;
    self->show_reward();
    // Before advancing by itself, the screen leaves the card up for at least 2.8 s: a setting of 1
    // waits 2.8, a setting of 5 waits 5. Without auto-advance, 1 waits 1 and a negative value
    // waits 0.
    const double delay = self->settings.auto_advance_after_success
                             ? std::max(self->settings.success_auto_advance_delay, 2.8)
                             : std::max(self->settings.success_auto_advance_delay, 0.0);
    co_await engine::wait_seconds(self, delay);
    if (self->generation_ != generation) co_return;
    if (self->settings.auto_advance_after_success) {
        const int n = int(self->letters_.size());
        // Needs at least two letters, for the same reason as random_letter; with one, the step
        // below wraps back to index 0.
        if (self->settings.auto_advance_random_letters && n > 1) {
            int i = self->index_;
            while (i == self->index_) i = int(self->rng_.randi_range(0, n - 1));
            self->index_ = i;
        } else if (n > 0) {
            self->index_ = (self->index_ + 1) % n;
        }
        // update_letter clears completing_ and enables the buttons again, so the lines after this
        // block are only for staying on the letter.
        self->update_letter();
        co_return;
    }
    // The card stays on screen here; it goes away when the letter or level changes or the trace is
    // cleared.
    self->completing_ = false;
    self->set_action_buttons_enabled(true);
    self->update_level_buttons();
}

void LettersGame::prepare_letter_animal() {
    // Emptied first, so a letter with no matching animal ends its round without a card and does
    // not show the previous one.
    reward_.reset();
    const std::string letter = current_letter();
    const std::string loc_code = locale();
    engine::SceneTree* tree = get_tree();
    const auto candidates =
        animals_for_letter(animals_.get_all_animals(), letter, loc_code,
                           [tree](const engine::Dictionary& e) { return content_title(tree, e); });
    if (candidates.empty()) return;
    // A random starting point varies the animal, and the id last shown for this letter is passed
    // along to the ordering.
    const size_t start = size_t(rng_.randi_range(0, int64_t(candidates.size()) - 1));
    auto last = last_animal_by_letter_.find(letter);
    for (size_t i : reward_try_order(candidates, start,
                                     last == last_animal_by_letter_.end() ? "" : last->second)) {
        engine::Dictionary entry = candidates[i].entry;
        std::shared_ptr<engine::Texture> tex = animals_.texture_for(entry, 512);
        // The first candidate whose texture loads is taken. If none does, reward_ stays empty and
        // show_reward does nothing.
        if (!tex) continue;
        reward_ = PreparedReward{candidates[i], tex};
        return;
    }
}

void LettersGame::show_reward() {
    if (!reward_ || !card_) return;
    card_name_->set_text(reward_name_markup(current_letter(), reward_->match));
    card_image_->set_texture(reward_->texture);
    // Remembered when the card is shown, not when the animal is prepared, so a round given up
    // early does not count as a showing.
    last_animal_by_letter_[current_letter()] = reward_->match.id();
    // An older tween would go on changing the opacity and scale of the same card.
    if (card_tween_) card_tween_->kill();
    // Transparent and slightly small before show(), so the card does not flash at full size before
    // the tween starts.
    card_->set_modulate(Color(1, 1, 1, 0));
    card_->set_scale({0.9, 0.9});
    card_->show();
    card_tween_ = create_tween();
    engine::PanelContainer* card = card_;  // the screen's own child
    // Fade and growth start together: the card is opaque after 0.22 s and reaches full size after
    // 0.36 s.
    card_tween_->set_parallel(true);
    card_tween_->tween_method([card](double a) { card->set_modulate(Color(1, 1, 1, a)); }, 0.0, 1.0,
                              0.22);
    card_tween_->tween_method(
                   [card](double s) {
                       card->set_scale({s, s});
                   },
                   0.9, 1.0, 0.36)
        .set_trans(engine::TransitionType::Back)
        .set_ease(engine::EaseType::Out);
}

void LettersGame::hide_reward() {
    if (card_tween_) {
        // Stopped before the values are reset below, or its next step would overwrite them.
        card_tween_->kill();
        card_tween_.reset();
    }
    if (card_) {
        card_->hide();
        card_->set_modulate(Color(1, 1, 1, 1));
        card_->set_scale({1, 1});
    }
}

void LettersGame::on_locale_changed() {
    // The alphabet comes first because update_letter reads the letter from it. The round starts
    // over, with prompt and animal in the new language.
    refresh_alphabet();
    apply_texts();
    update_letter();
}

void LettersGame::return_menu() {
    // A success sequence still waiting must not load another letter while the screen is being
    // left.
    ++generation_;
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(FALLBACK_MENU_PATH);
        return;
    }
    // Used only without the navigation service, which otherwise returns to where the player came
    // from.
    if (engine::SceneTree* tree = get_tree()) tree->change_scene_to_file(FALLBACK_MENU_PATH);
}

}  // namespace pelko::letters
