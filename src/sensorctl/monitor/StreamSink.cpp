#include "sensorctl/monitor/StreamSink.h"

#include <utility>

#include "sensorctl/line/ControlEscapes.h"
#include "sensorctl/formats/InfluxLine.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::cli {

std::string ReadingText(const Reading& reading, bool utc) {
  const std::string number = TemperatureText(reading.temperature, "-");
  return IsoTimestamp(reading.time, utc) + "  " + number + "  " + EscapeControls(reading.raw);
}

StreamSink::StreamSink(LineOutput& out, Format format, std::string sensor, bool utc, bool headerWritten)
    : out_(out), format_(format), sensor_(std::move(sensor)), utc_(utc), writer_(out, format, headerWritten) {}

StreamSink::StreamSink(std::unique_ptr<LineOutput> owned, Format format, std::string sensor, bool utc,
                       bool headerWritten)
    : owned_(std::move(owned)), out_(*owned_), format_(format), sensor_(std::move(sensor)), utc_(utc),
      writer_(out_, format, headerWritten) {}

void StreamSink::Deliver(const Reading& reading) {
  const std::string text = format_ == Format::Influx ? InfluxLine(reading, sensor_) : ReadingText(reading, utc_);
  writer_.Write(ReadingFields(reading, utc_), text);
}

std::unique_ptr<StreamSink> StreamSink::ToStandardOutput(LineOutput& out, Format format, const std::string& sensor,
                                                         bool utc) {
  return std::make_unique<StreamSink>(out, format, sensor, utc, false);
}

std::unique_ptr<StreamSink> StreamSink::ToFile(const std::string& path, Format format, const std::string& sensor,
                                               bool utc, std::string& error) {
  auto file = LineOutput::AppendTo(path, error);
  if (!file) return nullptr;
  const bool headerWritten = !file->StartedEmpty();
  return std::make_unique<StreamSink>(std::move(file), format, sensor, utc, headerWritten);
}

}  // namespace cfg::cli
