#include "sensorctl/program/ProgramPass.h"

#include "sensorctl/cli/OutputFormat.h"

namespace cfg::program {

core::Outcome CompareReadBack(const ProgramSettings& settings, const line::SensorData& readBack) {
  const std::string channel = std::to_string(settings.channel);
  const std::string period = std::to_string(settings.period);
  const bool channelDiffers = readBack.channel != channel;
  const bool periodDiffers = readBack.period != period;
  if (!channelDiffers && !periodDiffers) return {};
  if (channelDiffers && periodDiffers)
    return core::Outcome::Failure(core::ReadBackDiffers, "read-back differs: set channel " + channel +
                                                 ", period " + period +
                                                 "; the sensor holds channel \"" +
                                                 readBack.channel + "\", period \"" +
                                                 readBack.period + "\"");
  // One of the two differs: say which, and that the other one holds.
  const std::string what = channelDiffers ? "channel" : "period";
  const std::string set = channelDiffers ? channel : period;
  const std::string held = channelDiffers ? readBack.channel : readBack.period;
  const std::string other = channelDiffers ? "period " + period : "channel " + channel;
  return core::Outcome::Failure(core::ReadBackDiffers, "read-back differs in the " + what + " only: set " +
                                               what + " " + set + ", the sensor holds " + what +
                                               " \"" + held + "\" (" + other + " as set)");
}

core::Outcome RunProgramSteps(line::Exchanges& exchanges, const ProgramSettings& settings, ProgramPass& pass,
                        const StepStarted& started) {
  auto step = [&](const char* name, const std::function<core::Outcome()>& run) {
    if (started) started(name);
    core::Outcome outcome = run();
    if (!outcome.Ok()) pass.failedStep = name;
    return outcome;
  };
  core::Outcome outcome = step("link", [&] { return exchanges.CheckLink(); });
  if (!outcome.Ok()) return outcome;
  outcome = step("set", [&] { return exchanges.SetParameters(settings.channel, settings.period); });
  if (!outcome.Ok()) return outcome;
  if (settings.store) {
    if (!(outcome = step("store", [&] { return exchanges.Store(); })).Ok()) return outcome;
    pass.stored = true;
  }
  outcome = step("read-back", [&] {
    const core::Outcome read = exchanges.ReadData(pass.readBack);
    return read.Ok() ? CompareReadBack(settings, pass.readBack) : read;
  });
  if (!outcome.Ok()) return outcome;
  if (settings.toWork) {
    if (!(outcome = step("to-work", [&] { return exchanges.ReturnToWork(); })).Ok()) return outcome;
    pass.toWork = true;
  }
  return outcome;
}

std::string ProgrammedText(const std::string& port, const ProgramSettings& settings,
                           const ProgramPass& pass) {
  return port + ": " + ProgrammedDetail(settings, pass);
}

std::string ProgrammedDetail(const ProgramSettings& settings, const ProgramPass& pass) {
  return "programmed: channel " + std::to_string(settings.channel) + ", period " +
         std::to_string(settings.period) + (pass.stored ? ", stored" : "") + ", read back" +
         (pass.readBack.temperature ? " (" + cli::TemperatureText(pass.readBack.temperature, "") + ")" : "") +
         (pass.toWork ? ", in operating mode" : "");
}

}  // namespace cfg::program
