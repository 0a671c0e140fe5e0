/*
 * Writes a self-contained HTML page from the findings that the base class gathers during the run;
 * nothing reaches the stream before Finish. Totals, broken targets and unopened documents are
 * written as ready HTML, while the verdict table is written empty, with its rows beside it as
 * JSON. The inline script then parses that JSON in the browser and builds, sorts and filters the
 * rows. The element ids, the class names and the order of a row's values are therefore shared by
 * the C++ writers, the style and the script, and must change together.
 */
#include "cli/html_report.h"

#include <sstream>

#include "cli/html_text.h"
#include "cli/json_text.h"
#include "cli/report_text.h"
#include "cli/run_findings.h"

namespace zarvinek {
namespace {

// The places listed under a broken target; the table has them all.
constexpr std::size_t kPlacesShown = 20;

// A raw literal, so the backslashes in the content rules reach the browser as CSS escapes. The
// classes "m" and "broken" appear in no HTML written here: the script sets them on the rows that
// it builds.
constexpr std::string_view kStyle = R"(
body{font:14px/1.4 system-ui,sans-serif;margin:1.5em;color:#1b1b1b;background:#fff}
h1{font-size:1.5em;margin:0 0 .5em}h2{font-size:1.2em;margin:1.5em 0 .5em}
.totals{display:flex;gap:1em;flex-wrap:wrap}
.total{border:1px solid #ccc;border-radius:6px;padding:.4em .9em;min-width:7em}
.total b{display:block;font-size:1.4em}.total.bad b{color:#b00020}
.target{margin:.3em 0}.target summary{cursor:pointer}.reason{color:#b00020}
.warning .reason{color:#8a5a00}
table{border-collapse:collapse;width:100%;margin-top:.5em}
th,td{border-bottom:1px solid #e2e2e2;padding:.25em .5em;text-align:left;vertical-align:top;
word-break:break-all}
th{background:#f3f3f3;cursor:pointer;user-select:none;white-space:nowrap;word-break:normal}
th[aria-sort=ascending]::after{content:" \25B2"}th[aria-sort=descending]::after{content:" \25BC"}
td.m{font-family:monospace;text-align:center}tr.broken td.m{color:#b00020;font-weight:bold}
input[type=search]{font:inherit;padding:.3em .5em;width:min(30em,100%)}
.shown{color:#555;margin-left:1em}button{font:inherit;margin:.5em 0}
)";

// Sorts and filters the rows of the data, and shows them a thousand at a
// time: a browser lays out a hundred thousand rows slowly, and nobody reads
// them at once.
constexpr std::string_view kScript = R"(
(function(){
var data=JSON.parse(document.getElementById('verdicts').textContent),pages=data.pages,rows=data.rows;
var body=document.querySelector('#table tbody'),filter=document.getElementById('filter');
var shown=document.getElementById('shown'),more=document.getElementById('more');
var heads=document.querySelectorAll('#table th'),step=1000,limit=step,matching=rows;
var sortColumn=-1,ascending=true;
rows.forEach(function(r){r[1]=pages[r[1]];r.text=(r[0]+'\u0001'+r[1][0]+'\u0001'+r[2]+'\u0001'+r[3]+'\u0001'+r[4]+
'\u0001'+r[5]).toLowerCase();});
function cell(tr,text,cls){var td=document.createElement('td');if(cls)td.className=cls;
td.textContent=text;tr.appendChild(td);return td;}
function render(){
var fragment=document.createDocumentFragment(),n=Math.min(limit,matching.length);
for(var i=0;i<n;i++){var r=matching[i],tr=document.createElement('tr');
if(r[0]==='!')tr.className='broken';cell(tr,r[0],'m');
var a=document.createElement('a');a.href=r[1][1];a.textContent=r[1][0];cell(tr,'').appendChild(a);
cell(tr,String(r[2]));cell(tr,r[3]);cell(tr,r[4]);cell(tr,r[5]);fragment.appendChild(tr);}
body.replaceChildren(fragment);
function g(x){return x.toLocaleString('en-US');}
shown.textContent=matching.length===rows.length?g(n)+' of '+g(rows.length)+' shown':
g(n)+' of '+g(matching.length)+' matching ('+g(rows.length)+' in all) shown';
more.hidden=n===matching.length;}
function apply(){var words=filter.value.toLowerCase().trim();
matching=words===''?rows.slice():rows.filter(function(r){return r.text.indexOf(words)>=0;});
if(sortColumn>=0)sortRows();limit=step;render();}
function sortRows(){var c=sortColumn,sign=ascending?1:-1;
matching.sort(function(a,b){var x=a[c],y=b[c];
if(c===2)return sign*(x-y);if(c===1){x=x[0];y=y[0];}return sign*(x<y?-1:x>y?1:0);});}
heads.forEach(function(th,i){th.addEventListener('click',function(){
ascending=sortColumn===i?!ascending:true;sortColumn=i;
heads.forEach(function(h){h.removeAttribute('aria-sort');});
th.setAttribute('aria-sort',ascending?'ascending':'descending');sortRows();limit=step;render();});});
filter.addEventListener('input',apply);
more.addEventListener('click',function(){limit+=step;render();});
apply();
})();
)";

// 177995 as "177,995".
std::string Grouped(std::int64_t count) {
  std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the number of digits from it to the end is a multiple of
    // three: in 177995 that is at i = 3, with three left. The test for '-' keeps -177995 from
    // becoming "-,177,995".
    if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-')
      text += ',';
    text += digits[i];
  }
  return text;
}

// A JSON text inside <script>: no '<' that could end the element.
std::string ScriptSafe(std::string json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<')
      out += "\\u003c";
    else
      out += c;
  }
  return out;
}

class HtmlReport final : public GatheringReport {
 public:
  // The base is initialised before the members, so it is given workingDirectory before the move
  // below takes its contents.
  HtmlReport(std::ostream& out, std::string workingDirectory, bool fragmentsAreErrors)
      : GatheringReport(workingDirectory, fragmentsAreErrors, true),
        out_(out),
        workingDirectory_(std::move(workingDirectory)) {}

  void Finish(const CheckTally& tally, const std::vector<std::string>*) override {
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<title>Link check: " << findings_.brokenLinks() << " broken</title>\n<style>" << kStyle
         << "</style>\n</head>\n<body>\n";
    WriteTotals(tally);
    WriteTargets();
    WriteUnopened();
    WriteTable();
    // Has to follow the table and the JSON: an inline script runs as soon as it is parsed, and
    // this one looks up their elements by id at once.
    out_ << "<script>" << kScript << "</script>\n</body>\n</html>\n";
    out_.flush();
  }

 private:
  // A `bad` total is marked only when it is above zero, so a run without broken links shows no
  // red. `name` is written unescaped and must be plain text without markup.
  void Total(std::string_view name, std::int64_t count, bool bad = false) {
    out_ << "<div class=\"total" << (bad && count > 0 ? " bad" : "") << "\"><b>" << Grouped(count)
         << "</b>" << name << "</div>\n";
  }

  void WriteTotals(const CheckTally& tally) {
    out_ << "<h1>Link check</h1>\n<div class=\"totals\" id=\"totals\">\n";
    Total("pages checked", tally.documentsProcessed);
    Total("links found", tally.LinksFound());
    Total("ok", tally.okCount);
    Total("broken", tally.brokenCount, true);
    Total("not checked", tally.uncheckedCount);
    if (!findings_.unopened().empty())
      Total("documents not opened", static_cast<std::int64_t>(findings_.unopened().size()), true);
    out_ << "</div>\n";
  }

  // Gives the link target of a page. One that starts with '/' is taken as absolute; another is put
  // under the working directory, so "docs/a.html" with "/work" is converted as
  // "/work/docs/a.html". With no working directory the page is converted as it stands.
  std::string PageUri(std::string_view page) const {
    if (!page.starts_with('/') && !workingDirectory_.empty())
      return PathToUri(Joined(workingDirectory_, "/", page));
    return PathToUri(page);
  }

  void WritePlace(const FoundVerdict& verdict) {
    // The URI is escaped too, since it stands inside a quoted attribute.
    out_ << "<li><a href=\"" << HtmlText(PageUri(verdict.document)) << "\">"
         << HtmlText(verdict.document) << "</a> (" << verdict.line
         << "): " << HtmlText(verdict.link) << "</li>\n";
  }

  void WriteTargets() {
    std::vector<BrokenTarget> targets = findings_.BrokenTargets();
    if (targets.empty())
      return;
    out_ << "<h2>Broken targets</h2>\n<div id=\"targets\">\n";
    const auto& verdicts = findings_.verdicts();
    for (const BrokenTarget& target : targets) {
      // target.links holds indexes into verdicts(), and front() needs at least one of them. The
      // first link decides whether the whole target is styled as a warning.
      const FoundVerdict& first = verdicts[target.links.front()];
      out_ << "<details class=\"target" << (first.warning ? " warning" : "") << "\"><summary><b>"
           << HtmlText(target.name) << "</b> \u2014 <span class=\"reason\">"
           << HtmlText(target.reason) << "</span> \u2014 " << target.links.size()
           << (target.links.size() == 1 ? " link" : " links") << " on " << target.pages
           << (target.pages == 1 ? " page" : " pages") << "</summary>\n<ul>\n";
      // A target with 25 links lists 20 places and then "and 5 more"; one with exactly 20 gets no
      // such line.
      for (std::size_t i = 0; i < target.links.size() && i < kPlacesShown; ++i)
        WritePlace(verdicts[target.links[i]]);
      if (target.links.size() > kPlacesShown)
        out_ << "<li>and " << target.links.size() - kPlacesShown
             << " more, in the table below</li>\n";
      out_ << "</ul></details>\n";
    }
    out_ << "</div>\n";
  }

  void WriteUnopened() {
    if (findings_.unopened().empty())
      return;
    out_ << "<h2>Documents not opened</h2>\n<ul>\n";
    for (const auto& [path, message] : findings_.unopened())
      out_ << "<li>" << HtmlText(path) << ": " << HtmlText(message) << "</li>\n";
    out_ << "</ul>\n";
  }

  // Writes the table's head and its data, but no rows. The browser does not run a script element
  // of type application/json; it only holds the text for the page's script to read. The button
  // starts hidden, and the script shows it when there are more rows than it has rendered.
  void WriteTable() {
    out_ << "<h2>Verdicts</h2>\n<input type=\"search\" id=\"filter\" placeholder=\"Filter: "
            "type a part of a page, link, target or reason\" aria-label=\"Filter\">"
            "<span class=\"shown\" id=\"shown\"></span>\n<table id=\"table\"><thead><tr>"
            "<th title=\"! broken, * ok, # same page, : not checked\">Verdict</th><th>Page</th>"
            "<th>Line</th><th>Link</th><th>Target</th><th>Reason</th></tr></thead><tbody>"
            "</tbody></table>\n<button id=\"more\" hidden>Show more</button>\n"
            "<script type=\"application/json\" id=\"verdicts\">";
    // Each page once, with its link; a row names its page by number.
    JsonWriter json;
    json.BeginObject().Key("pages").BeginArray();
    // The position in this array is the number that the rows use, so verdict.page must index
    // findings_.pages() in this same order. The script replaces the number with the pair of path
    // and URI.
    for (const std::string& page : findings_.pages())
      json.BeginArray().String(page).String(PageUri(page)).EndArray();
    json.EndArray().Key("rows").BeginArray();
    for (const FoundVerdict& verdict : findings_.verdicts()) {
      // The values follow the order of the table's heads, because a click on head i sorts by value
      // i. The script also relies on the places: value 0 being "!" marks a broken row, and value
      // 2, the line, is compared as a number.
      json.BeginArray()
          .String(std::string_view(&verdict.marker, 1))
          .Number(static_cast<std::int64_t>(verdict.page))
          .Number(verdict.line)
          .String(verdict.link)
          .String(verdict.target)
          .String(verdict.reason)
          .EndArray();
      // Past 65,536 bytes the text gathered so far is written out in mid-array. Such a cut does no
      // harm, as ScriptSafe looks at one character at a time and the pieces follow each other in
      // the same script element.
      if (json.text().size() > 64 * 1024)
        WriteJson(json);
    }
    json.EndArray().EndObject();
    WriteJson(json);
    out_ << "</script>\n";
  }

  // The piece passes through a string stream because ScriptSafe needs it as a string; writing it
  // to out_ directly would let a '<' through unescaped.
  void WriteJson(JsonWriter& json) {
    std::ostringstream part;
    json.WriteTo(part);
    out_ << ScriptSafe(part.str());
  }

  std::ostream& out_;
  std::string workingDirectory_;
};

}  // namespace

// The report refers to `out` until Finish has written the page, so the stream must live at least
// that long.
std::unique_ptr<MachineReport> MakeHtmlReport(std::ostream& out, std::string workingDirectory,
                                              bool fragmentsAreErrors) {
  return std::make_unique<HtmlReport>(out, std::move(workingDirectory), fragmentsAreErrors);
}

}  // namespace zarvinek
