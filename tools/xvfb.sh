# Sourced: start_xvfb starts a virtual X server on a display it picks itself,
# exports DISPLAY and leaves the server's pid in xvfb_started_pid.
start_xvfb() {
  local display_file
  display_file=$(mktemp)
  # Xvfb writes the number of the free display it took to the pipe.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_started_pid=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
}
