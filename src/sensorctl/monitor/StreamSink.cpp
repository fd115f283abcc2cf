#include "sensorctl/monitor/StreamSink.h"

#include <utility>

#include "sensorctl/line/ControlEscapes.h"
#include "sensorctl/formats/InfluxLine.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::monitor {

std::string ReadingText(const core::Reading& reading, bool utc) {
  const std::string number = cli::TemperatureText(reading.temperature, "-");
  return formats::IsoTimestamp(reading.time, utc) + "  " + number + "  " + line::EscapeControls(reading.raw);
}

StreamSink::StreamSink(cli::LineOutput& out, cli::Format format, std::string sensor, bool utc, bool headerWritten)
    : out_(out), format_(format), sensor_(std::move(sensor)), utc_(utc), writer_(out, format, headerWritten) {}

StreamSink::StreamSink(std::unique_ptr<cli::LineOutput> owned, cli::Format format, std::string sensor, bool utc,
                       bool headerWritten)
    : owned_(std::move(owned)), out_(*owned_), format_(format), sensor_(std::move(sensor)), utc_(utc),
      writer_(out_, format, headerWritten) {}

void StreamSink::Deliver(const core::Reading& reading) {
  const std::string text = format_ == cli::Format::Influx ? formats::InfluxLine(reading, sensor_) : ReadingText(reading, utc_);
  writer_.Write(formats::ReadingFields(reading, utc_), text);
}

std::unique_ptr<StreamSink> StreamSink::ToStandardOutput(cli::LineOutput& out, cli::Format format, const std::string& sensor,
                                                         bool utc) {
  return std::make_unique<StreamSink>(out, format, sensor, utc, false);
}

core::Expected<std::unique_ptr<StreamSink>> StreamSink::ToFile(const std::string& path, cli::Format format,
                                                               const std::string& sensor, bool utc, bool* noReader) {
  core::Expected<std::unique_ptr<cli::LineOutput>> file = cli::LineOutput::AppendTo(path, noReader);
  if (!file) return file.Failure();
  const bool headerWritten = !(*file)->StartedEmpty();
  auto sink = std::make_unique<StreamSink>(file.Take(), format, sensor, utc, headerWritten);
  sink->path_ = path;
  return sink;
}

std::string StreamSink::Reopen() {
  if (path_.empty() || !owned_->RegularFile() || Failed()) return {};
  core::Expected<std::unique_ptr<cli::LineOutput>> file = cli::LineOutput::AppendTo(path_);
  if (!file)
    return "--output " + file.Failure().message +
           " (opened again after SIGHUP): the readings go on into the file as it was";
  const bool headerWritten = !(*file)->StartedEmpty();
  *owned_ = std::move(**file);
  writer_.Reopened(headerWritten);
  return "--output " + path_ + ": opened again (SIGHUP)";
}

}  // namespace cfg::monitor
