// Changes KWin's outputs from a test, as the display settings do, through
// KDE's output-management protocol:
//   corvane-kde-outputs list            one line per output: NAME ENABLED X Y
//   corvane-kde-outputs primary NAME    makes NAME the primary output
//   corvane-kde-outputs disable NAME    takes NAME away (its wl_output goes)
// Exits 0 once KWin has applied the change, 1 when it refused, 2 on misuse.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kde-output-device-client.h"
#include "kde-output-management-client.h"

namespace {

// One output device as KWin describes it; the listener fills name, enabled and position, and the
// bound object is what configuration requests name.
struct Device {
  kde_output_device_v2* device = nullptr;
  std::string name;
  int32_t enabled = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Held through unique_ptr so each Device keeps its address while the vector grows, since that
// address is the listener's user data.
struct Outputs {
  std::vector<std::unique_ptr<Device>> devices;
  kde_output_management_v2* management = nullptr;
  // The version actually bound, capped at 3; it picks set_priority or set_primary_output below.
  uint32_t managementVersion = 0;
};

// Only the position is kept; size, make, model and transform are dropped.
void Geometry(void* data, kde_output_device_v2*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
              const char*, const char*, int32_t) {
  static_cast<Device*>(data)->x = x;
  static_cast<Device*>(data)->y = y;
}
// Events the tool ignores still need a function each, because the dispatcher calls the slot of
// every event it receives.
void CurrentMode(void*, kde_output_device_v2*, kde_output_device_mode_v2*) {}
void Mode(void*, kde_output_device_v2*, kde_output_device_mode_v2*) {}
void Done(void*, kde_output_device_v2*) {}
void Scale(void*, kde_output_device_v2*, wl_fixed_t) {}
void Text(void*, kde_output_device_v2*, const char*) {}
void Enabled(void* data, kde_output_device_v2*, int32_t enabled) {
  static_cast<Device*>(data)->enabled = enabled;
}
void Unsigned(void*, kde_output_device_v2*, uint32_t) {}
void Name(void* data, kde_output_device_v2*, const char* name) {
  static_cast<Device*>(data)->name = name;
}
// Positional: each entry answers the event at the same place in the generated listener struct, so
// reordering misroutes callbacks; Text and Unsigned absorb the string and unsigned events not used
// here.
const kde_output_device_v2_listener kDeviceListener = {
    Geometry, CurrentMode, Mode,     Done,     Scale,    Text,     Enabled, Text,
    Text,     Text,        Unsigned, Unsigned, Unsigned, Unsigned, Name};

// Binds each output device offered at version 2 or later, always at version 2, and the management
// global at min(version, 3): offered 5 gives 3, offered 2 gives 2.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
  auto* outputs = static_cast<Outputs*>(data);
  if (std::strcmp(interface, kde_output_device_v2_interface.name) == 0 && version >= 2) {
    auto device = std::make_unique<Device>();
    device->device = static_cast<kde_output_device_v2*>(
        wl_registry_bind(registry, name, &kde_output_device_v2_interface, 2));
    kde_output_device_v2_add_listener(device->device, &kDeviceListener, device.get());
    outputs->devices.push_back(std::move(device));
  } else if (std::strcmp(interface, kde_output_management_v2_interface.name) == 0 && version >= 2) {
    outputs->managementVersion = version < 3 ? version : 3;
    outputs->management = static_cast<kde_output_management_v2*>(wl_registry_bind(
        registry, name, &kde_output_management_v2_interface, outputs->managementVersion));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

// Pending until KWin answers the apply with applied or failed.
enum class Outcome { Pending, Applied, Failed };
void Applied(void* data, kde_output_configuration_v2*) {
  *static_cast<Outcome*>(data) = Outcome::Applied;
}
void Failed(void* data, kde_output_configuration_v2*) {
  *static_cast<Outcome*>(data) = Outcome::Failed;
}
const kde_output_configuration_v2_listener kConfigurationListener = {Applied, Failed};

int Usage() {
  std::fprintf(stderr, "usage: corvane-kde-outputs list | primary NAME | disable NAME\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // "list" passes with any extra arguments; "primary" and "disable" need exactly one name;
  // anything else exits 2.
  const std::string command = argc > 1 ? argv[1] : "";
  if (command != "list" && !((command == "primary" || command == "disable") && argc == 3))
    return Usage();
  // nullptr connects to the compositor WAYLAND_DISPLAY names.
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "corvane-kde-outputs: no Wayland compositor\n");
    return 1;
  }
  Outputs outputs;
  static const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &outputs);
  // The globals, then each device's description.
  wl_display_roundtrip(display);
  // Without this second round trip the names would still be empty, so list would print blanks and
  // the lookup below would find nothing.
  wl_display_roundtrip(display);

  if (command == "list") {
    for (const auto& device : outputs.devices) {
      std::printf("%s %d %d %d\n", device->name.c_str(), device->enabled, device->x, device->y);
    }
    return 0;
  }
  Device* target = nullptr;
  // Names compare exactly; when two devices share a name the later one is taken.
  for (const auto& device : outputs.devices) {
    if (device->name == argv[2]) target = device.get();
  }
  if (target == nullptr || outputs.management == nullptr) {
    std::fprintf(stderr, "corvane-kde-outputs: no output %s, or no output management\n", argv[2]);
    return 1;
  }
  kde_output_configuration_v2* configuration =
      kde_output_management_v2_create_configuration(outputs.management);
  Outcome outcome = Outcome::Pending;
  kde_output_configuration_v2_add_listener(configuration, &kConfigurationListener, &outcome);
  if (command == "disable") {
    // Only the target is touched; the other outputs keep their state.
    kde_output_configuration_v2_enable(configuration, target->device, 0);
  } else if (outputs.managementVersion >= 3) {
    // From version 3 the outputs are ordered by priority, the first
    // (priority 1) being the primary one; the others keep their order.
    uint32_t priority = 2;
    // Disabled outputs get no priority. With enabled A, B, C and target C, C gets 1, A 2, B 3;
    // with target A, A gets 1, B 2, C 3.
    for (const auto& device : outputs.devices) {
      if (!device->enabled) continue;
      kde_output_configuration_v2_set_priority(configuration, device->device,
                                               device.get() == target ? 1 : priority++);
    }
  } else {
    kde_output_configuration_v2_set_primary_output(configuration, target->device);
  }
  kde_output_configuration_v2_apply(configuration);
  // Blocks until KWin answers or dispatch fails; a broken connection leaves Pending, which counts
  // as not applied below.
  while (outcome == Outcome::Pending && wl_display_dispatch(display) >= 0) {
  }
  if (outcome != Outcome::Applied) {
    std::fprintf(stderr, "corvane-kde-outputs: KWin did not apply %s %s\n", argv[1], argv[2]);
    return 1;
  }
  wl_display_disconnect(display);
  return 0;
}
