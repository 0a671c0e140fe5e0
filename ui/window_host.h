// The check run's view of the main window: the option boxes, the depth
// field, the result list and the message boxes, all through the platform's
// calls on `mainWindow`.
#pragma once

#include <string>
#include <string_view>

#include "engine/check_host.h"
#include "platform/win16/win16.h"

namespace zarvinek {

/// Lives for one run, on the program's one thread; `mainWindow` and its
/// controls must stand for as long.
class WindowHost final : public CheckHost {
 public:
  /// The state of box `id` (IsDlgButtonChecked).
  bool IsBoxChecked(int id) override;
  /// The text of the depth field, read into the program-wide `depthText`.
  std::string DepthText() override;
  /// LB_ADDSTRING to the result list.
  void AddResultLine(std::string_view line) override;

  void ShowInformation(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  bool AskRetryCancel(std::string_view text) override;

  /// The window keeps painting while the run works, whether or not lines
  /// are being listed.
  void OnDocumentStarted(std::string_view path, const CheckTally& tally) override;
  void OnVerdict(const LinkVerdict& verdict, const CheckTally& tally) override;

 private:
  int Ask(std::string_view text, UINT type);

  std::string zeroTerminated_;  // reused for every text handed to the platform
};

}  // namespace zarvinek
