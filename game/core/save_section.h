#pragma once
// Typed sections of the save and the one transaction entry. Each area keeps its section
// record next to its own code: a struct with the section's name and a FieldTable, read from
// the file's JSON object and written back into it. Members of the object that the table does
// not name stay as they were, so a file round-trips byte for byte.
#include <concepts>
#include <functional>
#include <string_view>

#include "engine/core/field_table.h"
#include "engine/core/variant.h"

namespace pelko {

/// A section record: `static constexpr const char* SECTION` and `static const
/// engine::FieldTable<S>& fields()`.
template <class S>
concept SaveSectionRecord = requires {
    { S::SECTION } -> std::convertible_to<const char*>;
    { S::fields() } -> std::convertible_to<const engine::FieldTable<S>&>;
};

/// The file's data during one transaction: typed reads and writes of its sections.
class SaveView {
  public:
    explicit SaveView(engine::Dictionary& data) : data_(data) {}

    /// The section as its record; defaults for a missing object or member. Values the save
    /// already repaired never warn, so reads are quiet.
    template <SaveSectionRecord S>
    S get() const {
        const engine::Variant* v = data_.find(S::SECTION);
        S out{};
        if (v && v->is_dictionary())
            S::fields().read(v->dictionary(), out, engine::FieldLog::Quiet);
        return out;
    }
    /// Writes the record's members into the section (other members kept).
    template <SaveSectionRecord S>
    void put(const S& record) {
        engine::Variant& v = data_[S::SECTION];
        if (!v.is_dictionary()) v = engine::Dictionary{};
        S::fields().write(record, v.dictionary_mut());
    }
    /// The member as an object, made an empty one when missing or of another type.
    engine::Dictionary& section(std::string_view name);
    engine::Dictionary& data() { return data_; }

  private:
    engine::Dictionary& data_;
};

/// One transaction: reads the save once (recovered and migrated, defaults when none), lets
/// `change` edit it, and writes it once when `change` returns true. True only when the change
/// was accepted and stored.
bool save_transaction(const std::function<bool(SaveView&)>& change);

}  // namespace pelko
