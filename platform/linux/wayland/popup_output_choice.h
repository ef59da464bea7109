// Which output a popup's layer surface names. Where the compositor says
// which output is the desktop's primary one (KWin: kde_primary_output_v1
// names it, or, from KWin 5.27, kde_output_order_v1 lists the outputs with
// the primary first), the popup goes there,
// as it does on X11; elsewhere, or while that output is not (or no longer)
// known by its name, the surface names none and the compositor chooses
// (sway: the focused output).
//
// Outputs are known by their registry name (`id`, never 0) and, once
// announced, by their connector name ("DP-1", "Virtual-1"); the primary
// output may be named before or after that output is announced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PopupOutputChoice {
 public:
  // The compositor named its primary output (empty: none).
  void SetPrimary(std::string name);
  // The desktop's order of outputs, one at a time until OrderDone; the
  // first one is the primary.
  void AddToOrder(std::string name);
  void OrderDone();
  void AddOutput(uint32_t id);
  void NameOutput(uint32_t id, std::string name);
  void RemoveOutput(uint32_t id);

  // The output to name, or none.
  std::optional<uint32_t> Chosen() const;

 private:
  struct Output {
    uint32_t id = 0;
    std::string name;
  };
  std::optional<std::string> m_Primary;
  std::vector<std::string> m_Order;  // the order being announced
  std::vector<Output> m_Outputs;
};
