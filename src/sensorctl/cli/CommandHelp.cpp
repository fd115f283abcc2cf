#include "sensorctl/cli/CommandHelp.h"

namespace cfg::cli {

std::string CommandHelp::make_footer(const CLI::App* app) const {
  const CLI::App* top = app;
  while (top->get_parent() != nullptr) top = top->get_parent();
  if (top == app) return CLI::Formatter::make_footer(app);
  // The top's options but its -h and those whose name the command gives an
  // option of its own (service install's --config).
  const std::vector<const CLI::Option*> common = top->get_options([top, app](const CLI::Option* option) {
    if (!option->nonpositional() || option->get_group().empty() || option == top->get_help_ptr()) return false;
    for (const std::string& name : option->get_lnames())
      if (app->get_option_no_throw("--" + name) != nullptr) return false;
    return true;
  });
  std::string text = common.empty() ? "" : make_group("Common options", false, common).substr(1) + "\n";
  return text + CLI::Formatter::make_footer(app);
}

}  // namespace cfg::cli
