/*
 * Tracks the announced outputs by registry id and connector name, together with the primary's
 * connector name, and answers which id carries that name. An order list is collected one name at a
 * time, and OrderDone turns its first entry into the primary.
 */
#include "platform/linux/wayland/popup_output_choice.h"

#include <algorithm>

void PopupOutputChoice::SetPrimary(std::string name) { m_Primary = std::move(name); }

void PopupOutputChoice::AddToOrder(std::string name) { m_Order.push_back(std::move(name)); }

void PopupOutputChoice::OrderDone() {
  // An empty order gives an empty name, which Chosen treats as no primary.
  SetPrimary(m_Order.empty() ? std::string() : m_Order.front());
  m_Order.clear();
}

void PopupOutputChoice::AddOutput(uint32_t id) {
  // An id announced twice keeps a single entry, with its name cleared.
  RemoveOutput(id);
  m_Outputs.push_back(Output{id, {}});
}

void PopupOutputChoice::NameOutput(uint32_t id, std::string name) {
  const auto output =
      std::find_if(m_Outputs.begin(), m_Outputs.end(), [id](const auto& o) { return o.id == id; });
  if (output != m_Outputs.end()) output->name = std::move(name);
}

void PopupOutputChoice::RemoveOutput(uint32_t id) {
  std::erase_if(m_Outputs, [id](const auto& o) { return o.id == id; });
}

std::optional<uint32_t> PopupOutputChoice::Chosen() const {
  // An empty name matches every output not yet named, never the primary.
  if (!m_Primary || m_Primary->empty()) return std::nullopt;
  // The first output with that name wins.
  const auto primary = std::find_if(m_Outputs.begin(), m_Outputs.end(),
                                    [this](const auto& o) { return o.name == *m_Primary; });
  if (primary == m_Outputs.end()) return std::nullopt;
  return primary->id;
}
