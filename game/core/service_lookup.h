#pragma once
// Finding a long-lived service by its name at the moment of use. Screens never keep a
// reference: they ask each time and fall back when the service is absent, so every screen also
// runs alone in a test. Services are the direct children of the current scene tree's root; a
// resolver installed here replaces that search (tests, tools without a tree).
#include <functional>
#include <string_view>

#include "engine/core/object.h"

namespace pelko {

/// Gives the service registered under a name, or null.
using ServiceResolver = std::function<engine::Object*(std::string_view name)>;

/// Replaces the process-wide resolver (an empty one restores the search of the current tree).
void set_service_resolver(ServiceResolver resolver);
/// The object registered under `name`, or null.
engine::Object* find_service_object(std::string_view name);

/// The service under `name` when it exists and is of type T, else null.
template <class T>
T* find_service(std::string_view name) {
    return dynamic_cast<T*>(find_service_object(name));
}

/// Installs a resolver for the lifetime of the object and restores the previous one (tests).
class ScopedServiceResolver {
  public:
    explicit ScopedServiceResolver(ServiceResolver resolver);
    ~ScopedServiceResolver();
    ScopedServiceResolver(const ScopedServiceResolver&) = delete;
    ScopedServiceResolver& operator=(const ScopedServiceResolver&) = delete;

  private:
    ServiceResolver previous_;
};

}  // namespace pelko
