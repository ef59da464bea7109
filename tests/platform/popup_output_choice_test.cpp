// Which output a popup's layer surface names, as the compositor's events
// arrive in any order: the primary output where it is named and known,
// none (the compositor chooses) otherwise.
#include "platform/linux/wayland/popup_output_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One event from the compositor: an output added, named or removed, the
// primary output named, or the order of outputs told.
struct Step {
  enum Kind { Add, Name, Remove, Primary, InOrder, OrderDone } kind;
  uint32_t id = 0;
  const char* name = "";
};

struct ChoiceCase {
  const char* name;
  std::vector<Step> steps;
  std::optional<uint32_t> expected;
};

class PopupOutputChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PopupOutputChoiceTest, NamesThePrimaryOutputOnlyWhileItIsKnown) {
  PopupOutputChoice choice;
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::Add:
        choice.AddOutput(step.id);
        break;
      case Step::Name:
        choice.NameOutput(step.id, step.name);
        break;
      case Step::Remove:
        choice.RemoveOutput(step.id);
        break;
      case Step::Primary:
        choice.SetPrimary(step.name);
        break;
      case Step::InOrder:
        choice.AddToOrder(step.name);
        break;
      case Step::OrderDone:
        choice.OrderDone();
        break;
    }
  }
  EXPECT_EQ(choice.Chosen(), GetParam().expected);
}

// Two outputs as KWin announces them: registry names 7 and 9.
const std::vector<Step> kTwoOutputs = {
    {Step::Add, 7}, {Step::Name, 7, "Virtual-0"}, {Step::Add, 9}, {Step::Name, 9, "Virtual-1"}};

std::vector<Step> TwoOutputsThen(std::vector<Step> more) {
  std::vector<Step> steps = kTwoOutputs;
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Events, PopupOutputChoiceTest,
    testing::Values(
        // The compositor does not tell which output is primary: it chooses.
        ChoiceCase{"NoPrimaryProtocol", kTwoOutputs, std::nullopt},
        ChoiceCase{"PrimaryNamedAndPresent", TwoOutputsThen({{Step::Primary, 0, "Virtual-1"}}), 9},
        ChoiceCase{"PrimaryNamedBeforeItsOutput",
                   {{Step::Primary, 0, "Virtual-1"},
                    {Step::Add, 7},
                    {Step::Name, 7, "Virtual-0"},
                    {Step::Add, 9},
                    {Step::Name, 9, "Virtual-1"}},
                   9},
        // Its wl_output is bound but its name has not arrived yet.
        ChoiceCase{"PrimaryNotYetAnnounced",
                   {{Step::Primary, 0, "Virtual-1"}, {Step::Add, 7}, {Step::Add, 9}},
                   std::nullopt},
        ChoiceCase{"PrimaryUnknownName", TwoOutputsThen({{Step::Primary, 0, "HDMI-A-1"}}),
                   std::nullopt},
        // Unnamed outputs never match an empty primary.
        ChoiceCase{"EmptyPrimaryName", {{Step::Add, 7}, {Step::Primary, 0, ""}}, std::nullopt},
        ChoiceCase{
            "PrimaryChanged",
            TwoOutputsThen({{Step::Primary, 0, "Virtual-1"}, {Step::Primary, 0, "Virtual-0"}}), 7},
        ChoiceCase{"PrimaryRemoved",
                   TwoOutputsThen({{Step::Primary, 0, "Virtual-1"}, {Step::Remove, 9}}),
                   std::nullopt},
        ChoiceCase{"PrimaryRemovedThenTheNewPrimaryNamed",
                   TwoOutputsThen({{Step::Primary, 0, "Virtual-1"},
                                   {Step::Remove, 9},
                                   {Step::Primary, 0, "Virtual-0"}}),
                   7},
        // The same connector back under a new registry name.
        ChoiceCase{"PrimaryPluggedInAgain",
                   TwoOutputsThen({{Step::Primary, 0, "Virtual-1"},
                                   {Step::Remove, 9},
                                   {Step::Add, 12},
                                   {Step::Name, 12, "Virtual-1"}}),
                   12},
        ChoiceCase{"OtherOutputRemoved",
                   TwoOutputsThen({{Step::Primary, 0, "Virtual-1"}, {Step::Remove, 7}}), 9},
        // KWin 5.27 and later: the order of outputs, the primary first.
        ChoiceCase{"OrderPrimaryFirst",
                   TwoOutputsThen({{Step::InOrder, 0, "Virtual-1"},
                                   {Step::InOrder, 0, "Virtual-0"},
                                   {Step::OrderDone}}),
                   9},
        ChoiceCase{
            "OrderNotDoneYet",
            TwoOutputsThen({{Step::InOrder, 0, "Virtual-1"}, {Step::InOrder, 0, "Virtual-0"}}),
            std::nullopt},
        ChoiceCase{"OrderChanged",
                   TwoOutputsThen({{Step::InOrder, 0, "Virtual-1"},
                                   {Step::InOrder, 0, "Virtual-0"},
                                   {Step::OrderDone},
                                   {Step::InOrder, 0, "Virtual-0"},
                                   {Step::InOrder, 0, "Virtual-1"},
                                   {Step::OrderDone}}),
                   7},
        // Every output disabled: the list is empty.
        ChoiceCase{
            "OrderEmpty",
            TwoOutputsThen({{Step::InOrder, 0, "Virtual-1"}, {Step::OrderDone}, {Step::OrderDone}}),
            std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
