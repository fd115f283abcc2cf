#include "sensorctl/StreamSink.h"

#include "sensorctl/ControlEscapes.h"


namespace cfg::cli {

std::string ReadingText(const Reading& reading) {
  const std::string number = TemperatureText(reading.temperature, "-");
  return reading.time + "  " + number + "  " + EscapeControls(reading.raw);
}

StreamSink::StreamSink(LineOutput& out, Format format, bool headerWritten)
    : out_(out), writer_(out, format, headerWritten) {}

StreamSink::StreamSink(std::unique_ptr<LineOutput> owned, Format format, bool headerWritten)
    : owned_(std::move(owned)), out_(*owned_), writer_(out_, format, headerWritten) {}

void StreamSink::Deliver(const Reading& reading) {
  writer_.Write(ReadingFields(reading), ReadingText(reading));
}

std::unique_ptr<StreamSink> StreamSink::ToStandardOutput(LineOutput& out, Format format) {
  return std::make_unique<StreamSink>(out, format, false);
}

std::unique_ptr<StreamSink> StreamSink::ToFile(const std::string& path, Format format,
                                               std::string& error) {
  auto file = LineOutput::AppendTo(path, error);
  if (!file) return nullptr;
  const bool headerWritten = !file->StartedEmpty();
  return std::make_unique<StreamSink>(std::move(file), format, headerWritten);
}

}  // namespace cfg::cli
