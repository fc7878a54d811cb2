// Each export read back by the program it is for: an SGR strip, xmllint,
// python's html.parser, agetty, run-parts and shellcheck.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "paint/colour_recipe.hpp"
#include "paint/figure_export.hpp"
#include "support/figlet_output.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace mql::paint;
using mqltest::readFile;
using mqltest::writeFile;

// value() throws when the parser returns nothing, so a mistyped recipe stops the test instead of
// quietly painting an uncoloured figure.
ColourRecipe recipe(const char* text) {
    return parseColourRecipe(text).value();
}

std::string figlet(const std::string& text, const std::string& font = "standard") {
    return mqltest::figletOutput({"-f", font}, text);
}

// "command -v" only looks the name up and exits 0 when the shell can resolve it; the program
// itself is not started. Tests use this to skip where a reader is not installed.
bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in `dir`; its standard output, or "<failed>".
std::string shellIn(const mqltest::TempDir& dir, const std::string& command) {
    const std::string out = dir / ".out";
    // The redirection binds to the braces, so it covers a whole list of commands, and standard
    // error lands in the same file. That is why a test can compare with "" to say that a checker
    // had no complaint.
    const int status =
        std::system(("cd '" + dir.path + "' && { " + command + "; } >'" + out + "' 2>&1").c_str());
    const std::string text = readFile(out);
    std::remove(out.c_str());
    // On failure the output follows the mark, so the failing comparison also shows the tool's own
    // message.
    return status == 0 ? text : "<failed> " + text;
}

// Removes only escapes made of digits and semicolons that end in m. Another kind of escape would
// survive and make the comparison with the figure fail.
std::string stripSgr(const std::string& text) {
    return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
}

TEST(AnsiExport, SolidColourOnlyWhereItChangesAndStripsToTheFigure) {
    const std::string figure = figlet("Hi");
    const std::string ansi = ansiExport(figure, recipe("red"), AnsiDepth::Colours16);
    EXPECT_EQ(stripSgr(ansi), figure);
    // Each row sets red once (blanks between marks never change it) and resets at its end.
    size_t rows = 0;
    // The count sits in the loop header so that a blank row, which leaves by continue, is counted
    // too. Each row has to end in a newline, because the next one starts at end + 1.
    for (size_t start = 0; start < ansi.size(); ++rows) {
        const size_t end = ansi.find('\n', start);
        const std::string row = ansi.substr(start, end - start);
        start = end + 1;
        // A row of blanks carries no escape at all, not even the reset.
        if (row.find_first_not_of(' ') == std::string::npos) {
            EXPECT_EQ(row.find('\x1b'), std::string::npos);
            continue;
        }
        static const std::regex sgr("\x1b\\[([0-9;]*)m");
        std::string sgrs;
        for (auto it = std::sregex_iterator(row.begin(), row.end(), sgr);
             it != std::sregex_iterator(); ++it)
            sgrs += (*it)[1].str() + "|";
        // The parameters of the row's escapes are joined in order, so this demands exactly one
        // colour and one reset. Setting red again after a gap would give "31|31|0|".
        EXPECT_EQ(sgrs, "31|0|") << row;
        EXPECT_EQ(row.substr(row.size() - 4), "\x1b[0m");
    }
    EXPECT_EQ(rows, 6u);
    // 40 would be a black background and "48;" the start of an extended one. The recipe names no
    // background, so neither may appear.
    EXPECT_EQ(ansi.find("40"), std::string::npos);
    EXPECT_EQ(ansi.find("48;"), std::string::npos);
    // The SGR strip the way a user would do it, with sed.
    mqltest::TempDir dir;
    writeFile(dir / "FIGURE.ANS", ansi);
    EXPECT_EQ(shellIn(dir, "sed 's/\\x1b\\[[0-9;]*m//g' FIGURE.ANS"), figure);
}

TEST(AnsiExport, GradientEndsAndMonotonyAtEveryDepth) {
    const std::string figure = figlet("Marqueelab");
    const std::string ansi = ansiExport(figure, recipe("#ff0000 #0000ff"), AnsiDepth::Colours24);
    EXPECT_EQ(stripSgr(ansi), figure);
    // Per row, the colours left to right: red never rises, blue never falls.
    int leftmost = 1 << 30, rightmost = -1;
    // The limits chosen for leftmost and rightmost lose to the first mark met, which therefore
    // fills both strings; later marks replace them only when further out.
    std::string leftColour, rightColour;
    size_t start = 0;
    while (start < ansi.size()) {
        const size_t end = ansi.find('\n', start);
        const std::string row = ansi.substr(start, end - start);
        start = end + 1;
        // 256 and -1 lie just outside the range of a channel, so the first mark of a row passes
        // both comparisons. They start afresh on each row, because the order holds from left to
        // right and not from one row to the next.
        int lastRed = 256, lastBlue = -1, column = 0;
        std::string current;
        for (size_t i = 0; i < row.size();) {
            // An escape takes no column, so only i moves past it. What is kept lies between
            // "\x1b[" and m: for "\x1b[38;2;255;0;0m" at 0, m is at 14 and the 12 characters from
            // 2 on are "38;2;255;0;0".
            if (row[i] == '\x1b') {
                const size_t m = row.find('m', i);
                current = row.substr(i + 2, m - i - 2);
                i = m + 1;
                continue;
            }
            // Blanks are not checked, as the exporter need not recolour for them. A mark with no
            // 24-bit colour in force, for instance one after a reset, fails the scan.
            if (row[i] != ' ') {
                int r, g, b;
                ASSERT_EQ(std::sscanf(current.c_str(), "38;2;%d;%d;%d", &r, &g, &b), 3) << current;
                EXPECT_LE(r, lastRed);
                EXPECT_GE(b, lastBlue);
                lastRed = r;
                lastBlue = b;
                if (column < leftmost) leftmost = column, leftColour = current;
                if (column > rightmost) rightmost = column, rightColour = current;
            }
            ++column;
            ++i;
        }
    }
    EXPECT_EQ(leftColour, "38;2;255;0;0");
    EXPECT_EQ(rightColour, "38;2;0;0;255");

    const std::string a256 = ansiExport(figure, recipe("#ff0000 #0000ff"), AnsiDepth::Colours256);
    EXPECT_EQ(stripSgr(a256), figure);
    // In the 256-colour cube an index is 16 + 36r + 6g + b with levels 0 to 5, so red is 16 + 180
    // = 196 and blue 16 + 5 = 21. The closing m keeps 21 from matching 210 to 219.
    EXPECT_NE(a256.find("38;5;196m"), std::string::npos); // xterm's pure red
    EXPECT_NE(a256.find("38;5;21m"), std::string::npos);  // and pure blue
    const std::string a16 = ansiExport(figure, recipe("#ff0000 #0000ff"), AnsiDepth::Colours16);
    EXPECT_EQ(stripSgr(a16), figure);
    // Sixteen colours have short codes of their own, so the extended form must not appear at this
    // depth.
    EXPECT_EQ(a16.find("38;"), std::string::npos);
    // A background is asked for: reset with 49, and every row still strips.
    const std::string bg = ansiExport(figure, recipe("white on #000080"), AnsiDepth::Colours24);
    EXPECT_EQ(stripSgr(bg), figure);
    EXPECT_NE(bg.find("48;2;0;0;128"), std::string::npos);
}

// The first argument wins when it is "truecolor" or "24bit", whatever the terminal name says.
// Another value, such as "yes", leaves the choice to the name, and sixteen colours remain when
// that says nothing either.
TEST(AnsiExport, DepthFromTheEnvironmentAsTerminalsSayIt) {
    EXPECT_EQ(ansiDepthFor("truecolor", "xterm"), AnsiDepth::Colours24);
    EXPECT_EQ(ansiDepthFor("24bit", "xterm-256color"), AnsiDepth::Colours24);
    EXPECT_EQ(ansiDepthFor("", "xterm-256color"), AnsiDepth::Colours256);
    EXPECT_EQ(ansiDepthFor("yes", "xterm"), AnsiDepth::Colours16);
    EXPECT_EQ(ansiDepthFor("", ""), AnsiDepth::Colours16);
}

// The text content of the <pre>, and its aria-label, as python's parser reads them.
const char* kHtmlReader = R"(python3 -c '
import sys, html.parser
class P(html.parser.HTMLParser):
    text = ""; label = None; spans = 0; inside = False
    def handle_starttag(self, tag, attrs):
        if tag == "pre": self.label = dict(attrs)["aria-label"]; self.inside = True
        if tag == "span": self.spans += 1
    def handle_endtag(self, tag):
        if tag == "pre": self.inside = False
    def handle_data(self, d):
        if self.inside: self.text += d
p = P(convert_charrefs=True); p.feed(open("FIGURE.HTM", encoding="utf-8").read()); p.close()
sys.stdout.write(p.label + "\x00" + str(p.spans) + "\x00" + p.text)
')";

TEST(HtmlExport, TextContentIsTheFigureAndTheLabelTheWords) {
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    mqltest::TempDir dir;
    const std::string typed = "a<b & \"c\"";
    // "standard" draws the words out of marks, while "term" passes the text through, so the <, &
    // and quotes also stand in the art and need escaping there.
    for (const char* font : {"standard", "term"}) {
        SCOPED_TRACE(font);
        const std::string figure = figlet(typed, font);
        const std::string html = htmlExport(figure, recipe("#ff0000 #0000ff"), typed);
        // rfind from position 0 can match only at the very start, so this checks how the fragment
        // begins.
        EXPECT_EQ(html.rfind("<pre class=\"figure\" role=\"img\" aria-label=\"a&lt;b &amp; "
                             "&quot;c&quot;\">",
                             0),
                  0u);
        // Blanks have to stay plain spaces: a no-break space would be read back as U+00A0 and the
        // text would differ from the figure.
        EXPECT_EQ(html.find("&#160;"), std::string::npos);
        EXPECT_EQ(html.find("&nbsp;"), std::string::npos);
        writeFile(dir / "FIGURE.HTM", html);
        const std::string read = shellIn(dir, kHtmlReader);
        // The reader writes the label, the span count and the text with NULs between them. If no
        // NUL came back, a + 1 wraps to 0 and b is npos as well, so the one assertion below covers
        // both.
        const size_t a = read.find('\0'), b = read.find('\0', a + 1);
        ASSERT_NE(b, std::string::npos) << read;
        EXPECT_EQ(read.substr(0, a), typed);
        EXPECT_GT(std::stoi(read.substr(a + 1, b - a - 1)), 1);
        EXPECT_EQ(read.substr(b + 1), figure);
    }
    const std::string term = htmlExport(figlet(typed, "term"), recipe("red"), typed);
    // Cuts off the opening tag, whose label holds the same entities, so that the checks below see
    // only the art.
    const std::string art = term.substr(term.find('>') + 1);
    EXPECT_NE(art.find("&lt;"), std::string::npos);
    EXPECT_NE(art.find("&amp;"), std::string::npos);
    // Uncoloured, the fragment has no span at all.
    EXPECT_EQ(htmlExport(figlet("Hi"), ColourRecipe{}, "Hi").find("<span"), std::string::npos);
}

TEST(SvgExport, ValidXmlAlignedByColumnsWithoutABackgroundUnlessAsked) {
    if (!have("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    mqltest::TempDir dir;
    const std::string figure = figlet("Marqueelab");
    const std::string svg = svgExport(figure, recipe("#ff0000 #0000ff"), "Marqueelab");
    writeFile(dir / "FIGURE.SVG", svg);
    EXPECT_EQ(shellIn(dir, "xmllint --noout FIGURE.SVG"), "");
    EXPECT_NE(svg.find("<title>Marqueelab</title>"), std::string::npos);
    EXPECT_EQ(svg.find("<rect"), std::string::npos);
    const int columns = figureColumns(figure);
    // Ten units a column, and 120 for the six rows, which makes 20 units a row.
    EXPECT_NE(svg.find("viewBox=\"0 0 " + std::to_string(columns * 10) + " 120\""),
              std::string::npos);
    // The text of the tspans, placed by their x, gives each row back.
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n') - 3, 6); // svg, title, </svg>
    std::string rebuilt;
    // Groups: 1 is x, 2 the length, 3 the optional fill and 4 the text, still escaped.
    std::regex tspan("<tspan x=\"([0-9]+)\" textLength=\"([0-9]+)\" lengthAdjust=\"spacing\"( "
                     "fill=\"#[0-9a-f]{6}\")?>([^<]*)</tspan>");
    std::regex text("<text xml:space=\"preserve\" y=\"[0-9]+\">(.*)</text>");
    for (auto t = std::sregex_iterator(svg.begin(), svg.end(), text); t != std::sregex_iterator();
         ++t) {
        std::string row;
        const std::string inner = (*t)[1].str();
        for (auto s = std::sregex_iterator(inner.begin(), inner.end(), tspan);
             s != std::sregex_iterator(); ++s) {
            const size_t x = std::stoul((*s)[1].str()) / 10;
            // &amp; is undone last. Done first, it would turn "&amp;lt;" into "&lt;" and the next
            // step would make that "<", which the figure never held.
            std::string part = std::regex_replace((*s)[4].str(), std::regex("&#39;"), "'");
            part = std::regex_replace(part, std::regex("&lt;"), "<");
            part = std::regex_replace(part, std::regex("&gt;"), ">");
            part = std::regex_replace(part, std::regex("&amp;"), "&");
            // Bytes equal columns here because this figure is plain ASCII.
            EXPECT_EQ(std::stoul((*s)[2].str()), part.size() * 10);
            // Fills the gap before the run with blanks. A run that overlapped the one before would
            // cut the row short here and fail the final comparison.
            row.resize(x, ' ');
            row += part;
        }
        rebuilt += row + "\n";
    }
    std::string trimmed;
    for (size_t start = 0; start < figure.size();) {
        size_t end = figure.find('\n', start);
        std::string row = figure.substr(start, end - start);
        // The rebuilt rows end at their last run, so the figure loses its trailing blanks before
        // the comparison. On a blank row npos + 1 is 0 and the whole row goes.
        row.erase(row.find_last_not_of(' ') + 1);
        trimmed += row + "\n";
        start = end + 1;
    }
    EXPECT_EQ(rebuilt, trimmed);

    const std::string back = svgExport(figure, recipe("red on black"), "a<b & \"c\"");
    writeFile(dir / "FIGURE.SVG", back);
    EXPECT_EQ(shellIn(dir, "xmllint --noout FIGURE.SVG"), "");
    EXPECT_NE(back.find("<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>"),
              std::string::npos);
    EXPECT_NE(back.find("<title>a&lt;b &amp; &quot;c&quot;</title>"), std::string::npos);
    // A combining mark at the end of a run stays with its letter; a wide
    // character is two cells.
    const std::string marks = svgExport("e\xCC\x81 \xE6\x97\xA5\n", recipe("rainbow"), "");
    EXPECT_NE(marks.find("<tspan x=\"0\" textLength=\"10\" lengthAdjust=\"spacing\" "
                         "fill=\"#ff5555\">e\xCC\x81</tspan>"),
              std::string::npos)
        << marks;
    // The letter and its mark fill column 0 and the blank column 1, so the wide character starts
    // at x 20 and is 20 long.
    EXPECT_NE(marks.find("<tspan x=\"20\" textLength=\"20\" lengthAdjust=\"spacing\" "
                         "fill=\"#55ff55\">\xE6\x97\xA5</tspan>"),
              std::string::npos)
        << marks;
}

TEST(IrcExport, TwoDigitCodesGuardedAndPlainAtEveryRowEnd) {
    // "term" draws the text itself: digits and commas right after a code.
    const std::string irc = ircExport("1,x\n", recipe("red"));
    // Two \x02, bold on and off again, show nothing but part the code from text that begins with a
    // digit. The literal is split because "\x0305" would be read as one hex escape.
    EXPECT_EQ(irc, "\x03"
                   "05\x02\x02"
                   "1,x\x0f\n");
    EXPECT_EQ(ircExport("ab\n", recipe("bright red on blue")), "\x03"
                                                               "04,02ab\x0f\n");
    // The reset closes the row even when nothing was coloured.
    EXPECT_EQ(ircExport("a b\n", ColourRecipe{}), "a b\x0f\n");
    // Rainbow: a code per mark, none for the blanks between.
    const std::string rainbow = ircExport("ab c\n", recipe("rainbow"));
    // The blank still uses up a step of the cycle, so c takes the colour of column 3.
    EXPECT_EQ(rainbow, "\x03"
                       "04a\x03"
                       "08b \x03"
                       "11c\x0f\n");
    const std::string figure = figlet("MAX");
    const std::string plain = std::regex_replace(ircExport(figure, recipe("#ff0000 #0000ff")),
                                                 std::regex("\x03[0-9]{2}(\x02\x02)?|\x0f"), "");
    EXPECT_EQ(plain, figure);
}

TEST(IssueExport, AgettyShowsTheFigureInItsColours) {
    const std::string figure = figlet("MAX");
    const std::string issue = issueExport(figure, recipe("red"));
    EXPECT_EQ(issue.find('\x1b'), std::string::npos);
    EXPECT_NE(issue.find("\\e{red}"), std::string::npos);
    // The figure has one backslash here and the export two, as agetty takes a single one for the
    // start of an escape.
    EXPECT_NE(issue.find("|  \\\\/  |"), std::string::npos);
    // The checks above need no tools and run everywhere; only the reading back is skipped.
    if (!have("agetty") || !have("script")) GTEST_SKIP() << "agetty or script is not installed";
    mqltest::TempDir dir;
    writeFile(dir / "ISSUE.TXT", issue);
    // script gives agetty a terminal to write to; -q drops its own messages and /dev/null takes
    // the transcript.
    std::string shown = shellIn(dir, "script -qc 'agetty --show-issue -f ISSUE.TXT' /dev/null");
    // The terminal turns each newline into a carriage return and a newline, so the returns go
    // before the comparison.
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    EXPECT_NE(shown.find("\x1b[31m"), std::string::npos);
    EXPECT_EQ(stripSgr(shown), figure);
    // Raw, agetty would eat the backslashes.
    writeFile(dir / "RAW.TXT", figure);
    std::string raw = shellIn(dir, "script -qc 'agetty --show-issue -f RAW.TXT' /dev/null");
    EXPECT_NE(raw.find("|  /  |"), std::string::npos);
    // Light colours are bold in agetty: a reset comes before the next colour.
    writeFile(dir / "ISSUE.TXT", issueExport(figure, recipe("bright white on blue")));
    shown = shellIn(dir, "script -qc 'agetty --show-issue -f ISSUE.TXT' /dev/null");
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    EXPECT_NE(shown.find("\x1b[44m\x1b[1m\x1b[37m"), std::string::npos) << shown;
    EXPECT_EQ(stripSgr(shown), figure);
}

TEST(UpdateMotdExport, RunPartsRunsItAndItPrintsTheAnsiText) {
    if (!have("run-parts") || !have("shellcheck"))
        GTEST_SKIP() << "run-parts or shellcheck missing";
    mqltest::TempDir dir;
    const std::string figure = figlet("Hi");
    const std::string script = updateMotdExport(figure, recipe("rainbow"), AnsiDepth::Colours256);
    writeFile(dir / "60-marqlab", script);
    chmod((dir / "60-marqlab").c_str(), 0755);
    // --test lists what would run without running it, and only executable files qualify, hence the
    // chmod. The .out file of shellIn lies in the same directory and must not be listed.
    EXPECT_EQ(shellIn(dir, "run-parts --lsbsysinit --test ."), "./60-marqlab\n");
    // Byte for byte the same as the ANSI export, so the shell must expand nothing in the embedded
    // text.
    EXPECT_EQ(shellIn(dir, "sh 60-marqlab"),
              ansiExport(figure, recipe("rainbow"), AnsiDepth::Colours256));
    EXPECT_EQ(shellIn(dir, "shellcheck 60-marqlab"), "");
    // A row that is the delimiter cannot end the text early.
    const std::string tricky =
        updateMotdExport("MARQLAB_FIGURE\n", ColourRecipe{}, AnsiDepth::Colours16);
    writeFile(dir / "60-marqlab", tricky);
    EXPECT_EQ(shellIn(dir, "sh 60-marqlab"), "MARQLAB_FIGURE\n");
}

} // namespace
