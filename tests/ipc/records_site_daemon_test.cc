// Decoding of the site records and of the daemon's status, service, settings
// and health-check records: defaults, required members, enumerations, array
// forms, and the exact message of each way they fail.

#include <gtest/gtest.h>

#include <string>

#include "reply_outcome.h"

namespace pelto::ipc {
namespace {

using testing::Case;
using testing::decoded;
using testing::outcome;
using testing::reply;

// One site: the members every test shares, then `rest`.
std::string site(std::string_view rest) {
  // The shared text ends in a comma, so rest must hold at least one member, and a valid site still
  // needs secure, kind and driver from it. rest starts at column 129, the base for the columns
  // expected from these rows; a change to any shared value moves them all.
  return reply(
      R"({"sites":[{"name":"shop","hostname":"shop.test","path":"/w/shop","document_root":"/w/shop/public","php":"8.3",)" +
      std::string(rest) + "}]}");
}

// The page form of that site, with `driver_to_kind` in the middle and `rest`
// after `kind`.
std::string site_page(std::string_view driver_to_kind, std::string_view rest = "") {
  // php is not in the shared text here, because the page form puts it after driver. The caller
  // therefore passes it within driver_to_kind, and the members that follow kind in the page form
  // go into rest.
  return decoded(
      "sites",
      R"([{"name":"shop","hostname":"shop.test","path":"/w/shop","document_root":"/w/shop/public",)" +
          std::string(driver_to_kind) + std::string(rest) + "}]");
}

// Shared by the rows that name an unknown driver, since the message lists the accepted names in a
// fixed order.
constexpr std::string_view kDrivers =
    "expected one of `laravel`, `wordpress`, `php`, `static`, `proxy`";

// This record is decoded differently from the others in these tables: it has no array form, and a
// bad member is reported at the brace that closes the whole object, not at the member. A syntax
// error therefore wins over an earlier wrong type. With "secure":"yes" followed by a missing
// colon, the result is the colon error at column 151; with the colon in place, the same "yes" is
// reported at column 174.
TEST(SiteRecordsTest, SiteStatus) {
  // Forty copies of a 14-character member push the closing brace to column 719: 129 + 560 + 16 for
  // kind + 14 for driver. The duplicate is reported there and not at the second copy, even when
  // the object is long.
  std::string repeated;
  for (int i = 0; i < 40; ++i) repeated += R"("secure":true,)";
  // An absent or null node is left out of the page form, but an empty one is kept. docker_running
  // is left out when false or absent, and docker does not accept null. An enumeration may be a
  // string or an object with one key, whose value must be empty: null passes, and so does {} for
  // kind, while 1 and [] fail. Names are case-sensitive. A repeated name is reported as a
  // duplicate even when the second value also has the wrong type, and path set to 5 is reported
  // before the members that are missing after it.
  const Case cases[] = {
      {site(R"("secure":true,"kind":"parked","driver":"laravel")"),
       site_page(R"("driver":"laravel","php":"8.3","secure":true,"kind":"parked")")},
      // Other members are skipped whatever they hold; absent optionals stay out.
      {site(R"("extra":{"a":[1,2]},"secure":false,"kind":"linked","driver":"static","node":null)"),
       site_page(R"("driver":"static","php":"8.3","secure":false,"kind":"linked")")},
      {site(
           R"("secure":true,"kind":"linked","driver":"proxy","node":"","proxy_to":"http://127.0.0.1:3000","front_controller":"/w/shop/index.php","docker":true,"docker_id":"c0ffee","docker_running":false)"),
       site_page(
           R"("driver":"proxy","php":"8.3","node":"","secure":true,"kind":"linked","proxy_to":"http://127.0.0.1:3000","front_controller":"/w/shop/index.php","docker":true,"docker_id":"c0ffee")")},
      {site(
           R"("secure":true,"kind":{"linked":{}},"driver":{"laravel":null},"docker_running":true)"),
       site_page(R"("driver":"laravel","php":"8.3","secure":true,"kind":"linked")",
                 R"(,"docker_running":true)")},
      // Failures.
      {reply(R"({"sites":[["shop"]]})"),
       "invalid type: sequence, expected struct SiteStatus at line 1 column 28"},
      {reply(R"({"sites":[{"name":"shop","php":"8.3"}]})"),
       "missing field `hostname` at line 1 column 55"},
      {site(R"("secure":true,"kind":"parked","driver":"php","name":5)"),
       "duplicate field `name` at line 1 column 182"},
      {site(repeated + R"("kind":"parked","driver":"php")"),
       "duplicate field `secure` at line 1 column 719"},
      {site(R"("secure":"yes","kind" "parked","driver":"php")"),
       "expected `:` at line 1 column 151"},
      {site(R"("secure":"yes","kind":"parked","driver":"php")"),
       "invalid type: string \"yes\", expected a boolean at line 1 column 174"},
      {site(R"("secure":true,"kind":"parked","driver":"php","docker":null)"),
       "invalid type: null, expected a boolean at line 1 column 187"},
      {site(R"("secure":true,"kind":"parked","driver":"Laravel")"),
       "unknown variant `Laravel`, " + std::string(kDrivers) + " at line 1 column 177"},
      {site(R"("secure":true,"kind":"Parked","driver":"php")"),
       "unknown variant `Parked`, expected `parked` or `linked` at line 1 column 173"},
      {site(R"("secure":true,"kind":"parked","driver":5)"),
       "invalid type: integer `5`, expected string or map at line 1 column 169"},
      {site(R"("secure":true,"kind":"parked","driver":{})"),
       "invalid value: map, expected map with a single key at line 1 column 170"},
      {site(R"("secure":true,"kind":"parked","driver":{"php":null,"static":null})"),
       "invalid value: map, expected map with a single key at line 1 column 194"},
      {site(R"("secure":true,"kind":"parked","driver":{"php":1})"),
       "invalid type: integer `1`, expected unit at line 1 column 177"},
      {site(R"("secure":true,"kind":"parked","driver":{"php":[]})"),
       "invalid type: sequence, expected unit at line 1 column 178"},
      {site(R"("secure":true,"kind":"parked","driver":{"PHP":null})"),
       "unknown variant `PHP`, " + std::string(kDrivers) + " at line 1 column 180"},
      {reply(R"({"sites":[{"name":"shop","hostname":"shop.test","path":5}]})"),
       "invalid type: integer `5`, expected path string at line 1 column 75"},
      {site(R"("secure":true,"kind":"parked","driver":"php","front_controller":false)"),
       "invalid type: boolean `false`, expected path string at line 1 column 198"},
      {site(R"("secure":true,"kind":"parked","driver":"php","node":7)"),
       "invalid type: integer `7`, expected a string at line 1 column 182"},
  };
  for (const auto& c : cases) testing::check(c);
}

// Both records have an object and an array form, and the array form works inside an object as
// well. php_version may be absent or null, and the page form then shows an explicit null, unlike
// the node of a site, which is left out.
TEST(SiteRecordsTest, SiteFitAndFitProblem) {
  // The length in a message is the position at which decoding stopped, not always the number of
  // elements sent. ["shop","8.3"] has two but reports 3: the absent php_version passes as null,
  // and the required problems is the one that fails. With "8.3.1" added the report is again 3, now
  // at column 53 instead of 45. Errors are placed at the value itself, so problems set to null is
  // reported at column 70, the end of that null. When several members are missing, the one
  // declared first is named.
  const Case cases[] = {
      {reply(R"({"site_fit":[["shop","8.3",null,[]]]})"),
       decoded("site_fit", R"([{"site":"shop","php":"8.3","php_version":null,"problems":[]}])")},
      {reply(
           R"({"site_fit":[{"problems":[{"dev_only":true,"needed_by":["a/b","c/d"],"detail":"ext-intl missing","kind":"extension","x":0}],"php":"8.2","site":"blog","php_version":"8.2.1"}]})"),
       decoded(
           "site_fit",
           R"([{"site":"blog","php":"8.2","php_version":"8.2.1","problems":[{"kind":"extension","detail":"ext-intl missing","needed_by":["a/b","c/d"],"dev_only":true}]}])")},
      {reply(R"({"site_fit":[{"site":"a","php":"8.3","problems":[["k","d",[],false]]}]})"),
       decoded(
           "site_fit",
           R"([{"site":"a","php":"8.3","php_version":null,"problems":[{"kind":"k","detail":"d","needed_by":[],"dev_only":false}]}])")},
      {reply(R"({"site_fit":[[]]})"),
       "invalid length 0, expected struct SiteFit with 4 elements at line 1 column 33"},
      {reply(R"({"site_fit":[["shop"]]})"),
       "invalid length 1, expected struct SiteFit with 4 elements at line 1 column 39"},
      {reply(R"({"site_fit":[["shop","8.3"]]})"),
       "invalid length 3, expected struct SiteFit with 4 elements at line 1 column 45"},
      {reply(R"({"site_fit":[["shop","8.3","8.3.1"]]})"),
       "invalid length 3, expected struct SiteFit with 4 elements at line 1 column 53"},
      {reply(R"({"site_fit":[5]})"),
       "invalid type: integer `5`, expected struct SiteFit at line 1 column 32"},
      {reply(R"({"site_fit":[{"site":"a","php":"8.3","problems":null}]})"),
       "invalid type: null, expected a sequence at line 1 column 70"},
      {reply(R"({"site_fit":[{"php":"8.3"}]})"), "missing field `site` at line 1 column 44"},
      {reply(
           R"({"site_fit":[{"site":"a","php":"8.3","problems":[{"kind":"k","detail":"d","needed_by":[]}]}]})"),
       "missing field `dev_only` at line 1 column 107"},
      {reply(R"({"site_fit":[{"site":"a","php":"8.3","problems":[["k","d",["x"]]]}]})"),
       "invalid length 3, expected struct FitProblem with 4 elements at line 1 column 82"},
      {reply(R"({"site_fit":[{"site":"a","php":"8.3","problems":[["k","d",[1],true]]}]})"),
       "invalid type: integer `1`, expected a string at line 1 column 78"},
      {reply(R"({"site_fit":[{"site":"a","php":"8.3","problems":["x"]}]})"),
       "invalid type: string \"x\", expected struct FitProblem at line 1 column 70"},
  };
  // The expected text includes the column, so respacing the JSON in a failing row means counting
  // its columns again.
  for (const auto& c : cases) testing::check(c);
}

// The status is one record holding a list of services, and the list keeps its order and its
// repeats: dns appears twice in the second row and twice in the result. A null port is left out of
// the page form, while port 0 is a real value and stays.
TEST(DaemonRecordsTest, StatusAndServiceState) {
  // In a service array only the last element, detail, may be missing: ["dns",true,53] decodes, but
  // ["dns",true] fails with length 2. The status array must have exactly seven, and an eighth is
  // refused even when it is null. Range errors come in two kinds. 65536 is an integer too large
  // for a u16, so it is an invalid value. 18446744073709551616, one above the largest u64, is read
  // as floating point and so becomes an invalid type, printed in rounded form.
  const Case cases[] = {
      {reply(
           R"({"status":{"services":[],"site_count":3,"dns_port":53,"https_port":443,"http_port":80,"tld":"test","version":"1.4.0"}})"),
       decoded(
           "status",
           R"({"version":"1.4.0","tld":"test","http_port":80,"https_port":443,"dns_port":53,"site_count":3,"services":[]})")},
      {reply(
           R"({"status":["1.4.0","test",80,443,53,1,[{"name":"dns","running":true,"port":null},{"name":"web","running":false,"port":0,"detail":"stopped"},["dns",true,53],["mail",true,null,"idle"]]]})"),
       decoded(
           "status",
           R"({"version":"1.4.0","tld":"test","http_port":80,"https_port":443,"dns_port":53,"site_count":1,"services":[{"name":"dns","running":true},{"name":"web","running":false,"port":0,"detail":"stopped"},{"name":"dns","running":true,"port":53},{"name":"mail","running":true,"detail":"idle"}]})")},
      {reply(R"({"status":null})"),
       "invalid type: null, expected struct DaemonStatus at line 1 column 32"},
      {reply(R"({"status":["1.4.0","test",80,443,53,1]})"),
       "invalid length 6, expected struct DaemonStatus with 7 elements at line 1 column 56"},
      {reply(R"({"status":["1.4.0","test",80,443,53,1,[["dns",true]]]})"),
       "invalid length 2, expected struct ServiceState with 4 elements at line 1 column 69"},
      {reply(R"({"status":["1.4.0","test",80,443,53,1,[],null]})"),
       "trailing characters at line 1 column 60"},
      {reply(R"({"status":["1.4.0","test",80,443,65536,1,[]]})"),
       "invalid value: integer `65536`, expected u16 at line 1 column 56"},
      {reply(R"({"status":["1.4.0","test",80,443,53,-3,[]]})"),
       "invalid value: integer `-3`, expected u64 at line 1 column 56"},
      {reply(R"({"status":["1.4.0","test",80,443,53,18446744073709551616,[]]})"),
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 74"},
  };
  for (const auto& c : cases) testing::check(c);
}

// The record has thirteen members, of which the last two, on_demand and idle_secs, may be missing
// from the array form too. Their page forms differ: on_demand is always written, with false as its
// default, whereas idle_secs is left out when absent or null.
TEST(DaemonRecordsTest, ServiceStatus) {
  // The elements up to and including uri, the last required one, without brackets. The fourth and
  // third from the end of the thirteen, username and socket, are null here and show up as null in
  // the page form.
  constexpr std::string_view kEleven =
      R"("mysql","MySQL","database",true,false,3306,"8.4","127.0.0.1",null,null,"mysql://root@127.0.0.1:3306")";
  // Left open after uri so that each row can add on_demand, idle_secs and the closing brace.
  constexpr std::string_view kElevenPage =
      R"({"key":"mysql","name":"MySQL","category":"database","installed":true,"running":false,"port":3306,"version":"8.4","host":"127.0.0.1","username":null,"socket":null,"uri":"mysql://root@127.0.0.1:3306")";
  const std::string eleven(kEleven);
  const std::string page(kElevenPage);
  // Cutting at the last comma removes exactly the uri, because the uri itself contains no comma;
  // ten elements remain and the array fails at its closing bracket. The default for on_demand
  // covers absence only: an explicit null is refused in both forms. The last row also leaves out
  // username and socket, yet the message names uri, which shows that those two may be absent.
  const Case cases[] = {
      {reply(R"({"services":[[)" + eleven + "]]}"),
       decoded("services", "[" + page + R"(,"on_demand":false}])")},
      {reply(R"({"services":[[)" + eleven + ",true]]}"),
       decoded("services", "[" + page + R"(,"on_demand":true}])")},
      {reply(R"({"services":[[)" + eleven + ",true,300]]}"),
       decoded("services", "[" + page + R"(,"on_demand":true,"idle_secs":300}])")},
      {reply(
           R"({"services":[{"uri":"redis://127.0.0.1:6379","host":"127.0.0.1","version":"7","port":6379,"running":true,"installed":true,"category":"cache","name":"Redis","key":"redis","username":"u","socket":"/tmp/r.sock","idle_secs":null}]})"),
       decoded(
           "services",
           R"([{"key":"redis","name":"Redis","category":"cache","installed":true,"running":true,"port":6379,"version":"7","host":"127.0.0.1","username":"u","socket":"/tmp/r.sock","uri":"redis://127.0.0.1:6379","on_demand":false}])")},
      {reply(R"({"services":[[)" + eleven.substr(0, eleven.rfind(',')) + "]]}"),
       "invalid length 10, expected struct ServiceStatus with 13 elements at line 1 column 103"},
      {reply(R"({"services":[[)" + eleven + ",null]]}"),
       "invalid type: null, expected a boolean at line 1 column 137"},
      {reply(R"({"services":[[)" + eleven + ",false,null,1]]}"),
       "trailing characters at line 1 column 145"},
      {reply(
           R"({"services":[{"key":"k","name":"n","category":"c","installed":true,"running":true,"port":1,"version":"v","host":"h","on_demand":null}]})"),
       "invalid type: null, expected a boolean at line 1 column 150"},
      {reply(
           R"({"services":[{"key":"k","name":"n","category":"c","installed":true,"running":true,"port":1,"version":"v","host":"h"}]})"),
       "missing field `uri` at line 1 column 134"},
  };
  for (const auto& c : cases) testing::check(c);
}

// Settings have no optional members: nine elements or a missing mail_port fail. The status of a
// health check is an enumeration, given as a string or as an object with one key and a null value,
// and the page form reduces both to the plain string.
TEST(DaemonRecordsTest, SettingsAndDiagnostics) {
  // A wrong value is reported as soon as it is read, so http_port 70000 fails at column 48 before
  // the missing tld is noticed. For a health-check status the rules are narrower than for a site's
  // kind: {"warn":{}} is refused here. Anything that cannot start a variant, such as 1, null, an
  // array or an empty object, gives only "expected value". The column of the refused {} is 44, the
  // colon before it, while the refused 0 is reported at 45, its own position.
  const Case cases[] = {
      {reply(R"({"settings":["test","8.3",true,80,443,53,false,1025,["/w","/x"],["8.2","8.3"]]})"),
       decoded(
           "settings",
           R"({"tld":"test","default_php":"8.3","auto_start":true,"http_port":80,"https_port":443,"dns_port":53,"mail_enabled":false,"mail_port":1025,"parked":["/w","/x"],"php_versions":["8.2","8.3"]})")},
      {reply(
           R"({"settings":{"tld":"test","default_php":"8.3","auto_start":true,"http_port":80,"https_port":443,"dns_port":53,"mail_enabled":false,"parked":[],"php_versions":[]}})"),
       "missing field `mail_port` at line 1 column 179"},
      {reply(R"({"settings":{"default_php":"8.3"}})"), "missing field `tld` at line 1 column 51"},
      {reply(R"({"settings":{"http_port":70000}})"),
       "invalid value: integer `70000`, expected u16 at line 1 column 48"},
      {reply(R"({"settings":null})"),
       "invalid type: null, expected struct SettingsView at line 1 column 34"},
      {reply(R"({"settings":["test","8.3",true,80,443,53,false,1025,[]]})"),
       "invalid length 9, expected struct SettingsView with 10 elements at line 1 column 73"},
      {reply(
           R"({"doctor":[{"detail":"ok","status":"pass","check":"dns"},["tls",{"warn":null},"expires soon"],{"check":"php","status":{ "fail" : null },"detail":""}]})"),
       decoded(
           "doctor",
           R"([{"check":"dns","status":"pass","detail":"ok"},{"check":"tls","status":"warn","detail":"expires soon"},{"check":"php","status":"fail","detail":""}])")},
      {reply(R"({"doctor":[["dns","ok","d"]]})"),
       "unknown variant `ok`, expected one of `pass`, `warn`, `fail` at line 1 column 40"},
      {reply(R"({"doctor":[["dns",{"Pass":null},"d"]]})"),
       "unknown variant `Pass`, expected one of `pass`, `warn`, `fail` at line 1 column 43"},
      {reply(R"({"doctor":[["dns",1,"d"]]})"), "expected value at line 1 column 37"},
      {reply(R"({"doctor":[["dns",null,"d"]]})"), "expected value at line 1 column 37"},
      {reply(R"({"doctor":[["dns",["pass"],"d"]]})"), "expected value at line 1 column 37"},
      {reply(R"({"doctor":[["dns",{},"d"]]})"), "expected value at line 1 column 38"},
      {reply(R"({"doctor":[["dns",{"warn":null,"fail":null},"d"]]})"),
       "expected value at line 1 column 48"},
      {reply(R"({"doctor":[["dns",{"warn":{}},"d"]]})"),
       "invalid type: map, expected unit at line 1 column 44"},
      {reply(R"({"doctor":[["dns",{"warn":0},"d"]]})"),
       "invalid type: integer `0`, expected unit at line 1 column 45"},
      {reply(R"({"doctor":[["dns","pass"]]})"),
       "invalid length 2, expected struct DiagnosticEntry with 3 elements at line 1 column 43"},
  };
  for (const auto& c : cases) testing::check(c);
}

}  // namespace
}  // namespace pelto::ipc
