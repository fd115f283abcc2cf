// mqtts:// with a client certificate, and a broker certificate that has
// expired, against a real Mosquitto.
#include <fstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "SinkTestSupport.h"
#include "sensorctl/mqtt/TlsDiagnosis.h"

namespace cfg::mqtt {
namespace {

using namespace testing;

// One identity a client offers and the answer it should get. The file names are relative to the
// broker's directory, and the expected text only has to occur somewhere in the message.
struct IdentityCase {
  const char* what;
  const char* cert;  // files of make-test-certs.sh; "" for none
  const char* key;
  const char* says;  // "" when accepted
};

// Under TLS 1.3 the broker refuses a client certificate after the
// handshake, and its alert may be lost when the connection is reset: then
// the message says what may be the cause.
constexpr const char* AfterTheHandshake = "(the broker ended the connection after the TLS handshake: does it want a "
                                          "client certificate, --mqtt-cert and --mqtt-key, or not accept the one given?)";

// Every case opens its own sink on the TLS listener while one subscriber watches the same broker
// throughout, so anything a refused client managed to publish would show up in the final count.
TEST(ClientCertificate, ABrokerThatAsksForOneTakesTheRightOneAndRefusesTheRestWithNothingPublished) {
  TestBroker broker(nullptr, true, TestBroker::Tls::ClientCertificates);
  TestSubscriber subscriber(broker.Port(), "#");  // on the plain listener
  const IdentityCase cases[] = {
      {"the right certificate", "client.pem", "client.key", ""},
      {"none", "", "", "TLS failed: the broker wants a client certificate (--mqtt-cert and --mqtt-key)"},
      {"another CA's", "other-client.pem", "other-client.key",
       "TLS failed: the broker does not accept the client certificate --mqtt-cert"},
      {"a key of another certificate", "client.pem", "stray.key", "stray.key is not the key of --mqtt-cert"},
      {"a key with a passphrase", "client.pem", "client-passphrase.key",
       "client-passphrase.key: the key is protected by a passphrase"},
      {"the key for the certificate", "client.key", "client.key", "no certificate in it"},
      {"a certificate without its key", "client.pem", "", "--mqtt-cert needs --mqtt-key"},
  };
  int published = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reports reports;
    auto options = OptionsFor(broker, "lab", reports);
    options.url = broker.TlsUrl();
    options.cafile = broker.CaFile();
    // An empty name leaves the option unset, which is how the cases without a certificate or
    // without a key come about.
    if (*c.cert) options.certfile = broker.File(c.cert);
    if (*c.key) options.keyfile = broker.File(c.key);
    auto opened = OpenMqttSink(options);
    const std::string error = opened.Failure().message;
    if (*c.says) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(opened.Failure().code, core::BrokerUnavailable);
      // Only a text that starts with "TLS failed: the broker" may be replaced by the vaguer
      // message, which holds for "none" and "another CA's". For the stray key the text starts with
      // "stray.key", find does not return 0, and the exact text has to appear.
      const bool afterHandshake = std::string(c.says).find("TLS failed: the broker") == 0 &&
                                  error.find(AfterTheHandshake) != std::string::npos;
      EXPECT_TRUE(error.find(c.says) != std::string::npos || afterHandshake) << error;
      // A refused open has no sink to take, so the delivery part below is for the accepted case
      // alone.
      continue;
    }
    ASSERT_TRUE(opened) << error;
    const auto sink = opened.Take();
    sink->Deliver(NumberedReading(215));
    // Waits for the delivery before the sink is destroyed at the end of this round. The cast is
    // there because WaitUntilDelivered is called on the concrete class.
    ASSERT_TRUE(static_cast<MosquittoSink&>(*sink).WaitUntilDelivered(std::chrono::seconds(10)));
    ++published;
  }
  // A fixed pause and not WaitForCount: that would return at the third message and could not
  // notice a fourth.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The right certificate's reading, availability twice; from the others nothing.
  EXPECT_EQ(subscriber.On("sensorctl/lab/temperature").size(), 1u);
  // The filter "#" takes in every topic the sinks could use, so one reading and two availability
  // messages make exactly 3, and a single stray message from a refused client would make 4.
  EXPECT_EQ(subscriber.Messages().size(), 3u) << broker.Log();
  EXPECT_EQ(published, 1);
}

// The same refusal seen from outside, through the exit code and the error output of the driver
// process.
TEST(ClientCertificate, TheDriverExitsWith7WhenTheBrokerWantsOneAndGetsNone) {
  TestBroker broker(nullptr, true, TestBroker::Tls::ClientCertificates);
  ChildProcess monitor({MQTT_SINK_DRIVER, "monitor", "--mqtt", broker.TlsUrl(), "--mqtt-cafile", broker.CaFile()},
                       broker.Dir());
  monitor.CloseInput();
  // Fails as well when the process is still running after 15 seconds, since there is no exit code
  // to equal 7 then.
  EXPECT_EQ(monitor.Wait(std::chrono::seconds(15)), 7);
  EXPECT_TRUE(monitor.Errors().find("the broker wants a client certificate") != std::string::npos ||
              monitor.Errors().find(AfterTheHandshake) != std::string::npos)
      << monitor.Errors();
}

// Sets a certificate but no key file, so the key can come only from the file mqtt-key in the
// credentials directory. The listener demands a certificate, so a successful open shows that the
// key was found and used.
TEST(ClientCertificate, TheKeyMayComeAsTheSystemdCredential) {
  TestBroker broker(nullptr, true, TestBroker::Tls::ClientCertificates);
  TempDir credentials;
  ASSERT_EQ(RunToEnd({"/bin/cp", broker.File("client.key"), credentials.Path() + "/mqtt-key"}), 0);
  Reports reports;
  auto options = OptionsFor(broker, "lab", reports);
  options.url = broker.TlsUrl();
  options.cafile = broker.CaFile();
  options.certfile = broker.File("client.pem");
  // Has to stay set over both opens below, as the options themselves never name a key.
  setenv("CREDENTIALS_DIRECTORY", credentials.Path().c_str(), 1);
  {
    // The inner scope ends this sink before the credential is overwritten and the second open is
    // tried.
    const auto sink = OpenMqttSink(options);
    ASSERT_TRUE(sink) << sink.Failure().message;
  }
  // The unit's default without a key file: one empty line, which is no key.
  std::ofstream(credentials.Path() + "/mqtt-key") << "\n";
  // The options are the same as before; only the content of the credential file differs, so the
  // refusal must come from the blank line being taken as no key.
  const std::string error = RefusalOf(options);
  // The environment belongs to the whole process, so it is reset before the check and later tests
  // do not find a credentials directory that is gone.
  unsetenv("CREDENTIALS_DIRECTORY");
  EXPECT_NE(error.find("--mqtt-cert needs --mqtt-key (or the systemd credential mqtt-key)"), std::string::npos)
      << error;
}

// A recorded sequence of log lines and the one problem that should be concluded from it.
struct LogCase {
  const char* what;
  std::vector<std::pair<std::string, int>> lines;  // the library's error lines, with the verify result then
  bool passphraseAsked;
  TlsProblem problem;
};

// The lines libmosquitto 2.0 and OpenSSL 3 write for each cause.
TEST(TlsDiagnosis, EachCauseIsToldFromTheLogAndTheFirstOneStands) {
  // Shared by several cases to show that the line alone does not decide: with verify result 20 it
  // means untrusted, with 10 expired, with 9 not yet valid and with 64 the wrong host.
  const std::string verifyFailed = "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed";
  const LogCase cases[] = {
      {"untrusted", {{verifyFailed, 20}}, false, TlsProblem::PeerUntrusted},
      {"expired", {{verifyFailed, 10}}, false, TlsProblem::PeerExpired},
      {"not yet valid", {{verifyFailed, 9}}, false, TlsProblem::PeerNotYetValid},
      {"another address, checked by OpenSSL", {{verifyFailed, 64}}, false, TlsProblem::PeerWrongHost},
      {"another host", {{"Error: host name verification failed.", 0}, {verifyFailed, 0}}, false,
       TlsProblem::PeerWrongHost},
      {"no certificate", {{"OpenSSL Error[0]: error:0A00045C:SSL routines::tlsv13 alert certificate required", 0}},
       false, TlsProblem::CertificateWanted},
      {"an unknown CA's", {{"OpenSSL Error[0]: error:0A000418:SSL routines::tlsv1 alert unknown ca", 0}}, false,
       TlsProblem::CertificateRefused},
      {"a key with a passphrase", {{"Error: Unable to load client key file \"k\".", -1}}, true,
       TlsProblem::KeyHasPassphrase},
      {"another certificate's key",
       {{"Error: Unable to load client key file \"k\".", -1},
        {"OpenSSL Error[0]: error:05800074:x509 certificate routines::key values mismatch", -1}},
       false, TlsProblem::KeyDoesNotMatch},
      {"no certificate in the file", {{"Error: Unable to load client certificate \"c\".", -1}}, false,
       TlsProblem::CertificateUnreadable},
      {"nothing of TLS", {{"Error: Connection refused", -1}}, false, TlsProblem::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TlsDiagnosis diagnosis;
    // Told before the lines, because "Unable to load client key file" also opens the case of a key
    // that does not match; the passphrase request is what separates the two.
    if (c.passphraseAsked) diagnosis.PassphraseAsked();
    // The order matters. In "another host" the first line already names the cause, and the general
    // verify failure after it, with result 0, must not replace it.
    for (const auto& [line, verify] : c.lines) diagnosis.Logged(line, verify);
    EXPECT_EQ(diagnosis.Problem(), c.problem);
    // Clear has to forget a passphrase request as well as the lines, which the passphrase case
    // checks here.
    diagnosis.Clear();
    EXPECT_EQ(diagnosis.Problem(), TlsProblem::None);
  }
}

// Here the client does the refusing: the listener asks nothing of it but presents a certificate
// that is out of date.
TEST(BrokerCertificate, AnExpiredOneIsSaidToHaveExpired) {
  TestBroker broker(nullptr, true, TestBroker::Tls::ExpiredServerCertificate);
  Reports reports;
  auto options = OptionsFor(broker, "lab", reports);
  options.url = broker.TlsUrl();
  // With the CA that belongs to this broker, the expiry is what remains to be reported, and not an
  // unknown issuer.
  options.cafile = broker.CaFile();
  const std::string error = RefusalOf(options);
  // One search covers both the address and the cause, so the message must carry them together and
  // in this order.
  EXPECT_NE(error.find("cannot connect to " + broker.TlsUrl() + ": TLS failed: the broker's certificate has expired"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace cfg::mqtt
