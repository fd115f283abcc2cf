#!/usr/bin/env bash
# End-to-end scenarios: the real configurator under Wine talking to the
# simulated module, checked on the wire (what the module received) and on
# screen (texts read from the controls, colours read from pixels).
# Usage: scenarios.sh NAME CONFIGURATOR_EXE WINDOW_PROBE_EXE MODULE_SIM
set -euo pipefail
scenario=$1
EXE=$2
PROBE_EXE=$3
SIM=$4
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# The module found on COM5 past silent and absent ports.
scan_finds_module() {
  start_sim COM1=silent COM3=silent COM5=module -- --do "reports COM5 off"
  start_program
  expect "ports listed" "$(printf '%s\n' COM1 COM3 COM5)" items PortCombo
  expect "COM5 selected" "COM5" text PortCombo
  expect "port status" "$Linked" text PortStatusText
  expect "port status in PortLinkedColor" "0,200,0" ink PortStatusText
  expect "link status untouched by the scan" "" text LinkStatusText
  for port in COM1 COM3 COM5; do expect_rx "$port" "41"; done
  # Closing sends nothing and lets the port go.
  close_program button
  expect_no_rx COM5 300
  grep -q " COM5 host-close 0" "$work/sim.log" || fail "COM5 still held after the program ended"
  ok "COM5 released"
}

# Channel 6 and period 60 chosen by the user and sent.
send_parameters() {
  start_sim COM5=module -- --do "reports COM5 off"
  start_program
  expect_rx COM5 "41"
  probe select ChannelCombo 6 || fail "choosing channel 6"
  probe select PeriodCombo 60 || fail "choosing period 60"
  expect "labels pending after a choice" "255,158,145" colour ChannelLabel
  probe click SendButton || fail "clicking SendButton"
  expect_rx COM5 "42 06 3c"
  eventually "the Ack shown" "$Delivered" 3000 text LinkStatusText
  expect "Ack in DeliveredColor" "255,0,255" ink LinkStatusText
  expect "send changes no label colour" "255,158,145" colour PeriodLabel
  sim state COM5 | grep -q "channel=6 period=60" || fail "the module holds: $(sim state COM5)"
  ok "the module stores channel 6, period 60"
  close_program
}

# "СЧИТАТЬ": the data report fills the lists, the readout and the log, and confirms.
read_data() {
  start_sim COM5=module -- --do "reports COM5 off"
  start_program
  expect_rx COM5 "41"
  probe select ChannelCombo 4 || fail "choosing channel 4"
  probe select PeriodCombo 15 || fail "choosing period 15"
  probe click SendButton || fail "clicking SendButton"
  expect_rx COM5 "42 04 0f"
  # The user moves the lists away again; the report must bring them back.
  probe select ChannelCombo 2 || fail "choosing channel 2"
  probe select PeriodCombo 5 || fail "choosing period 5"
  probe click ReadButton || fail "clicking ReadButton"
  expect_rx COM5 "44"
  eventually "channel from the report" "4" 3000 text ChannelCombo
  expect "period from the report" "15" text PeriodCombo
  local line readout
  line=$(probe log | head -n 1)
  [ "${#line}" -eq 13 ] || fail "log line [$line] is not the 13 characters behind the letter"
  [[ "$line" == "4 15"* ]] || fail "log line [$line]"
  readout=$(probe text TemperatureField)
  [ "$readout" = "${line: -9}" ] || fail "readout [$readout] is not the last nine of [$line]"
  ok "readout [$readout] and log line [$line]"
  expect "ChannelLabel confirmed" "129,254,129" colour ChannelLabel
  expect "PeriodLabel confirmed" "129,254,129" colour PeriodLabel
  close_program
}

# "+" twice, then "ЗАПИСАТЬ" acknowledged; then a store answered by Nak.
store_parameters() {
  start_sim COM5=module -- --do "reports COM5 off"
  start_program
  expect_rx COM5 "41"
  probe click PlusButton || fail "clicking PlusButton"
  expect_rx COM5 "43 01"
  expect "readout adjusted" "255,183,235" colour TemperatureField
  probe click PlusButton || fail "clicking PlusButton"
  expect_rx COM5 "43 01"
  sim state COM5 | grep -q "correction=2" || fail "the module holds: $(sim state COM5)"
  probe click WriteButton || fail "clicking WriteButton"
  expect_rx COM5 "45"
  eventually "readout back to ReadoutColor" "0,255,255" 3000 colour TemperatureField
  expect "ChannelLabel confirmed" "129,254,129" colour ChannelLabel
  expect "PeriodLabel confirmed" "129,254,129" colour PeriodLabel
  expect "store acknowledged" "$Delivered" text LinkStatusText

  sim nak COM5 on >/dev/null
  probe select ChannelCombo 3 || fail "choosing channel 3"
  probe click MinusButton || fail "clicking MinusButton"
  expect_rx COM5 "43 00"
  probe click WriteButton || fail "clicking WriteButton"
  expect_rx COM5 "45"
  eventually "the Nak shown" "$Failed" 3000 text LinkStatusText
  expect "Nak in ErrorColor" "255,0,0" ink LinkStatusText
  expect "readout stays adjusted" "255,183,235" colour TemperatureField
  expect "labels stay pending" "255,158,145" colour ChannelLabel
  probe no-box 500 || fail "a box after a refused store"
  close_program keys
}

# "EXIT" answered No, Yes with the Ack in time, Yes with a late Ack.
leave_programming_mode() {
  start_sim COM5=module -- --do "reports COM5 off"
  start_program
  expect_rx COM5 "41"
  local confirm=$ConfirmText
  probe click ExitButton || fail "clicking ExitButton"
  answer_box "$Title" "$confirm" "Yes No" "No" No
  expect_no_rx COM5 500

  probe click ExitButton || fail "clicking ExitButton"
  answer_box "$Title" "$confirm" "Yes No" "No" Yes
  expect_rx COM5 "52"
  answer_box "$Title" \
    "$ReturnedText" \
    "OK" "OK" OK
  expect "the Ack shown" "$Delivered" text LinkStatusText

  # Back in programming mode, with a Nak on the screen, and an answer that comes late.
  sim restart COM5 >/dev/null
  sim nak COM5 on >/dev/null
  probe click ReadButton || fail "clicking ReadButton"
  expect_rx COM5 "44"
  sim nak COM5 off >/dev/null
  sim answer COM5 D off >/dev/null
  probe click MinusButton || fail "clicking MinusButton"
  expect_rx COM5 "43 00"
  sim nak COM5 on >/dev/null
  probe click PlusButton || fail "clicking PlusButton"
  expect_rx COM5 "43 01"
  eventually "a Nak on the screen first" "$Failed" 3000 text LinkStatusText
  sim nak COM5 off >/dev/null
  sim delay COM5 R 40 >/dev/null
  probe click ExitButton || fail "clicking ExitButton"
  answer_box "$Title" "$confirm" "Yes No" "No" Yes
  expect_rx COM5 "52"
  answer_box "$Title" "$NoLinkText" "OK" "OK" OK
  eventually "the late Ack shown after the action" "$Delivered" 3000 text LinkStatusText
  close_program
}

# Reports that the module sends on its own, newest on top.
temperature_reports() {
  start_sim COM5=module -- --period 0.5
  start_program
  local sent=""
  for _ in $(seq 60); do
    wake
    sent=$(grep -c " COM5 tx 54" "$work/sim.log" || true)
    [ "$sent" -ge 4 ] && break
    sleep 0.1
  done
  [ "$sent" -ge 4 ] || fail "the module sent $sent reports"
  sim reports COM5 off >/dev/null
  wakes 10
  # What the module sent, as text, oldest first; the log shows them newest first.
  local expected
  expected=$(grep " COM5 tx 54" "$work/sim.log" | cut -d' ' -f5- | while read -r hex; do
    printf '%s' "$hex" | xxd -r -p; echo; done | tac)
  expect "the log, newest on top" "$expected" log
  expect "the readout shows the newest" "$(head -n 1 <<<"$expected" | cut -c1-8)" text TemperatureField
  close_program
}

# The user picks another listed port: it is reopened and checked.
port_change() {
  start_sim COM1=silent COM5=module -- --do "reports COM5 off"
  start_program
  expect_rx COM1 "41"
  expect_rx COM5 "41"
  sim delay COM5 A 30 >/dev/null  # an answer that comes after the action's own check
  probe select PortCombo COM1 || fail "choosing COM1"
  expect_rx COM1 "41"
  grep -q " COM5 host-close 0" "$work/sim.log" || fail "COM5 still held after choosing COM1"
  probe select PortCombo COM5 || fail "choosing COM5"
  expect_rx COM5 "41"
  wakes 5
  expect "port status from the loop's poll" "$Linked" text PortStatusText
  expect "an old answer no longer passes the check" "" text LinkStatusText
  probe click ReadButton || fail "clicking ReadButton"
  expect_rx COM5 "44"
  expect_no_rx COM1 300
  close_program
}

# After a port change the port status speaks only for the port now in use:
# empty until the module answers, "not found" when the port did not open.
port_status_after_change() {
  start_sim COM1=silent COM3=silent COM5=module -- --do "reports COM5 off"
  start_program
  for port in COM1 COM3 COM5; do expect_rx "$port" "41"; done
  expect "the scan's port status" "$Linked" text PortStatusText
  probe select PortCombo COM1 || fail "choosing COM1"
  expect_rx COM1 "41"
  expect "no link claimed for the silent COM1" "" text PortStatusText
  wakes 5
  expect "still none after the loop's polls" "" text PortStatusText

  sim vanish COM3 now >/dev/null  # listed by the scan, gone since
  probe select PortCombo COM3 || fail "choosing COM3"
  answer_box "$PortErrorTitle" "$PortErrorText" "OK" "OK" OK
  expect "port status for a port that did not open" "$ModuleNotFound" text PortStatusText
  expect "in ErrorColor" "255,0,0" ink PortStatusText

  probe select PortCombo COM5 || fail "choosing COM5"
  expect_rx COM5 "41"
  eventually "the module's answer shows the link again" "$Linked" 3000 text PortStatusText
  expect "in PortLinkedColor" "0,200,0" ink PortStatusText
  close_program
}

# Bytes already waiting when a checked command goes out are not its answer,
# and neither is a report whose text is the answer letter. The stray bytes
# come while the EXIT confirmation is up: no poll runs until the action has
# sent "R".
stray_answers() {
  start_sim COM5=module -- --do "reports COM5 off"
  start_program
  expect_rx COM5 "41"
  local confirm
  confirm=$(printf '%s\n' "$Title" "$ConfirmText" "Yes No" "No")

  sim nak COM5 on >/dev/null
  probe click ExitButton || fail "clicking ExitButton"
  expect "the confirmation" "$confirm" box-wait 5000
  sim send COM5 59 59 59 59 59 59 >/dev/null  # six stray Acks
  probe box-press Yes || fail "pressing Yes"
  expect_rx COM5 "52"
  answer_box "$Title" "$NoLinkText" "OK" "OK" OK
  eventually "the Nak that answered shown" "$Failed" 3000 text LinkStatusText

  sim nak COM5 off >/dev/null
  sim answer COM5 R 54 59 >/dev/null  # "T" and "Y" together: a report with the text "Y"
  probe click ExitButton || fail "clicking ExitButton"
  answer_box "$Title" "$ConfirmText" "Yes No" "No" Yes
  expect_rx COM5 "52"
  answer_box "$Title" "$NoLinkText" "OK" "OK" OK
  expect "the report in the log" "Y" log

  sim answer COM5 R off >/dev/null
  sim restart COM5 >/dev/null  # back in programming mode
  probe click ExitButton || fail "clicking ExitButton"
  expect "the confirmation" "$confirm" box-wait 5000
  sim send COM5 4e 4e 4e >/dev/null  # stray Naks, then the real Ack
  probe box-press Yes || fail "pressing Yes"
  expect_rx COM5 "52"
  answer_box "$Title" "$ReturnedText" "OK" "OK" OK
  expect "the Ack shown" "$Delivered" text LinkStatusText
  close_program
}

# A data report confirms only what it carried: a blank period field keeps
# the list's entry, a report cut short by the poll confirms nothing, and a
# whole one still confirms.
incomplete_data_report() {
  start_sim COM5=module -- --do "reports COM5 off"
  start_program
  expect_rx COM5 "41"
  probe select ChannelCombo 2 || fail "choosing channel 2"
  probe select PeriodCombo 10 || fail "choosing period 10"

  sim answer COM5 D "$(printf 'D4    +21.50 C' | xxd -p)" >/dev/null  # blank period field
  probe click ReadButton || fail "clicking ReadButton"
  expect_rx COM5 "44"
  eventually "channel from the report" "4" 3000 text ChannelCombo
  expect "the period list keeps its entry" "10" text PeriodCombo
  expect "the report in the log" "4    +21.50 C" log
  expect "ChannelLabel stays pending" "255,158,145" colour ChannelLabel
  expect "PeriodLabel stays pending" "255,158,145" colour PeriodLabel
  probe click SendButton || fail "clicking SendButton"
  expect_rx COM5 "42 04 0a"

  sim answer COM5 D "$(printf 'D6 ' | xxd -p)" >/dev/null  # the head; the tail comes later
  probe click ReadButton || fail "clicking ReadButton"
  expect_rx COM5 "44"
  eventually "channel from the cut report" "6" 3000 text ChannelCombo
  expect "the period list keeps its entry" "10" text PeriodCombo
  sim send COM5 "$(printf '20 +21.50 C' | xxd -p)" >/dev/null
  wakes 15
  expect "the log: the cut head, then the blank-period report" \
    "$(printf '%s\n' '6 ' '4    +21.50 C')" log
  expect "PeriodLabel stays pending" "255,158,145" colour PeriodLabel

  sim answer COM5 D off >/dev/null
  probe click ReadButton || fail "clicking ReadButton"
  expect_rx COM5 "44"
  eventually "PeriodLabel confirmed by a whole report" "129,254,129" 3000 colour PeriodLabel
  expect "ChannelLabel confirmed" "129,254,129" colour ChannelLabel
  expect "channel from the module" "4" text ChannelCombo
  expect "period from the module" "10" text PeriodCombo
  close_program
}

# The device vanishes mid-session: the program goes on and closes cleanly.
device_vanishes() {
  start_sim COM5=module -- --period 0.5
  start_program
  expect_rx COM5 "41"
  for _ in $(seq 60); do
    [ -n "$(probe log)" ] && break
    wake
  done
  [ -n "$(probe log)" ] || fail "no reading reached the log"
  ok "a reading in the log"
  sim vanish COM5 >/dev/null
  # The port still counts as open: sends fail silently, no box.
  probe click SendButton || fail "clicking SendButton"
  probe no-box 1000 || fail "a box after sending to a vanished device"
  probe click ReadButton || fail "clicking ReadButton"
  wakes 10
  # Still responsive to the user.
  probe select ChannelCombo 5 || fail "choosing channel 5 after the device went"
  expect "labels pending" "255,158,145" colour ChannelLabel
  close_program
}

# close_from_list LIST ITEM: Alt+F4 right after a choice in a drop-down list,
# the focus still in the list: the window closes with exit code 0 and
# nothing goes to the module on the way out.
close_from_list() {
  local list=$1 item=$2
  start_sim COM1=silent COM5=module -- --do "reports COM5 off"
  start_program
  expect_rx COM1 "41"
  expect_rx COM5 "41"
  probe select "$list" "$item" || fail "choosing $item in $list"
  expect "the focus in $list" "$list" focused
  # Choosing a port reconnects and checks the link there.
  if [ "$list" = PortCombo ]; then expect_rx "$item" "41"; fi
  close_program keys
  expect_no_rx COM5 300
  expect_no_rx COM1 300
}

# log_view: the LogBox's first visible line, "INDEX<tab>TEXT".
log_view() { probe log-view | paste -s -d '\t'; }
log_count() { probe log | wc -l; }
# snapshot: snap_view and snap_count of one moment; a report read in
# between is tried again.
snapshot() {
  local recount
  for _ in 1 2 3 4 5; do
    snap_count=$(log_count)
    snap_view=$(log_view)
    recount=$(log_count)
    [ "$recount" = "$snap_count" ] && return 0
  done
  fail "the log kept growing while it was read"
}

# Reading older lines while reports arrive: scrolled away from the top, the
# first visible line stays the one the user reads; back at the top, the
# newest line is the first visible one.
log_scrolled_back() {
  start_sim COM5=module -- --period 0.2
  start_program
  local count=0
  for _ in $(seq 100); do
    wake
    count=$(log_count)
    [ "$count" -ge 15 ] && break
  done
  [ "$count" -ge 15 ] || fail "only $count lines in the log"
  sim reports COM5 off >/dev/null
  wakes 5
  # The focus in the log: the wheel's messages go there, and its caret's
  # timer wakes the program, so reports are read with no other input.
  probe click LogBox || fail "clicking LogBox"
  probe wheel LogBox -3 || fail "turning the wheel over LogBox"
  local before index text lines_before lines_after after
  snapshot
  before=$snap_view lines_before=$snap_count
  index=${before%%$'\t'*} text=${before#*$'\t'}
  [ "$index" -gt 0 ] || fail "the wheel did not scroll the log: first visible line $index"
  ok "scrolled to line $index: [$text]"
  sim reports COM5 on >/dev/null
  for _ in $(seq 50); do
    sleep 0.2
    [ "$(log_count)" -ge $((lines_before + 4)) ] && break
  done
  sim reports COM5 off >/dev/null
  sleep 0.6
  snapshot
  after=$snap_view lines_after=$snap_count
  [ "$lines_after" -ge $((lines_before + 4)) ] || fail "only $((lines_after - lines_before)) reports arrived"
  [ "$after" = "$((index + lines_after - lines_before))"$'\t'"$text" ] ||
    fail "the view moved: [$before] became [$after] with $((lines_after - lines_before)) new lines"
  ok "$((lines_after - lines_before)) new lines above, the same line [$text] still first visible"
  # Back at the top, a new line shows there.
  probe wheel LogBox 20 || fail "turning the wheel back"
  before=$(log_view)
  [ "${before%%$'\t'*}" = 0 ] || fail "the wheel did not bring the log back to the top: [$before]"
  sim send COM5 "$(printf 'T+55.55 C' | xxd -p)" >/dev/null
  for _ in $(seq 30); do
    sleep 0.2
    after=$(log_view)
    [ "$after" = "0"$'\t'"+55.55 C" ] && break
  done
  [ "$after" = "0"$'\t'"+55.55 C" ] || fail "at the top the first visible line is [$after], not the new one"
  ok "at the top the new line [+55.55 C] is the first visible"
  close_program
}

# -- faults the program must survive: no crash, no hang, a window that still
# answers the user, and exit code 0 when it is closed --

# The window still answers: a choice turns the labels pending, and it closes cleanly.
still_answers() {
  probe select PeriodCombo "$1" || fail "choosing period $1"
  expect "labels pending after a choice" "255,158,145" colour PeriodLabel
  expect "the choice shown" "$1" text PeriodCombo
  close_program
}

# busy_wakes SECONDS: wake-ups, each one poll, for that long.
busy_wakes() {
  local end=$(( $(date +%s) + $1 ))
  while [ "$(date +%s)" -lt "$end" ]; do wake; done
}

fault_vanish_mid_report() {
  start_sim COM5=module -- --period 0.5 --do "split-report COM5 400"
  start_program
  for _ in $(seq 100); do
    grep -q " COM5 tx 54" "$work/sim.log" && break
    wake
  done
  grep -q " COM5 tx 54" "$work/sim.log" || fail "no report began"
  sim vanish COM5 now >/dev/null  # the second half never comes
  busy_wakes 2
  probe click ReadButton || fail "clicking ReadButton"
  probe no-box 500 || fail "a box after the device went"
  still_answers 20
}

fault_noise() {
  start_sim COM5=module -- --do "reports COM5 off"
  start_program
  for _ in 1 2 3 4 5; do sim garbage COM5 1000 >/dev/null; busy_wakes 1; done
  probe click ReadButton || fail "clicking ReadButton"
  busy_wakes 1
  still_answers 30
}

fault_report_cut_across_polls() {
  start_sim COM5=module -- --period 0.5 --do "split-report COM5 300"
  start_program
  busy_wakes 4
  # The tail of a cut report comes one byte a poll, each as a letter: the
  # log holds heads of reports, never a report with its tail joined.
  local lines
  lines=$(probe log)
  [ -n "$lines" ] || fail "no report reached the log"
  ok "log with cut reports: $(head -n 1 <<<"$lines")"
  still_answers 10
}

fault_zero_bytes() {
  start_sim COM5=module -- --period 0.5 --do "zero-report COM5 on"
  start_program
  busy_wakes 3
  sim send COM5 00 >/dev/null
  sim send COM5 "44 00 35 20 31" >/dev/null
  busy_wakes 1
  # A zero byte ends a report's text: the log's lines hold only what came before it.
  local line
  line=$(probe log | head -n 1)
  [ "${#line}" -lt 8 ] || fail "a line [$line] runs past its zero byte"
  ok "report text ends at its zero byte: [$line]"
  still_answers 15
}

fault_long_report() {
  start_sim COM5=module -- --period 0.5 --do "long-report COM5 4000"
  start_program
  local longest=0
  for _ in $(seq 60); do
    wake
    longest=$(probe log | awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }')
    [ "$longest" -ge 1000 ] && break
  done
  [ "$longest" -ge 1000 ] || fail "no long report in the log (longest line $longest)"
  ok "a report of $longest characters in the log"
  expect "readout: the report's first 8 characters" "$(probe log | head -n 1 | cut -c1-8)" text TemperatureField
  still_answers 60
}

case "$scenario" in
  scan) scan_finds_module ;;
  send) send_parameters ;;
  read) read_data ;;
  store) store_parameters ;;
  exit) leave_programming_mode ;;
  reports) temperature_reports ;;
  port-change) port_change ;;
  port-status) port_status_after_change ;;
  stray-answers) stray_answers ;;
  incomplete-data-report) incomplete_data_report ;;
  vanish) device_vanishes ;;
  fault-vanish-mid-report) fault_vanish_mid_report ;;
  fault-noise) fault_noise ;;
  fault-cut-report) fault_report_cut_across_polls ;;
  fault-zero-bytes) fault_zero_bytes ;;
  fault-long-report) fault_long_report ;;
  close-alt-f4-channel) close_from_list ChannelCombo 3 ;;
  close-alt-f4-period) close_from_list PeriodCombo 30 ;;
  close-alt-f4-port) close_from_list PortCombo COM1 ;;
  log-scrolled-back) log_scrolled_back ;;
  *) fail "no scenario $scenario" ;;
esac
