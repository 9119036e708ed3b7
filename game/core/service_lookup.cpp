#include "game/core/service_lookup.h"

#include <utility>

namespace pelko {
namespace {
ServiceResolver& resolver() {
    static ServiceResolver r;
    return r;
}
}  // namespace

void set_service_resolver(ServiceResolver r) {
    resolver() = std::move(r);
}

engine::Object* find_service_object(std::string_view name) {
    const auto& r = resolver();
    return r ? r(name) : nullptr;
}

ScopedServiceResolver::ScopedServiceResolver(ServiceResolver r) : previous_(resolver()) {
    resolver() = std::move(r);
}

ScopedServiceResolver::~ScopedServiceResolver() {
    resolver() = std::move(previous_);
}

}  // namespace pelko
