#include <gtest/gtest.h>

#include <ostream>

#include "recording_opener.h"
#include "ui/info_window/contact_links.h"

namespace tolvane {
namespace {

struct LinkCase {
  const char* given;
  const char* handed;
};

// Test names show white space other than the space escaped, so that every name stays one line.
void PrintQuoted(const char* text, std::ostream* out) {
  *out << '"';
  for (; *text; ++text) {
    if (*text == '\t')
      *out << "\\t";
    else if (*text == '\n')
      *out << "\\n";
    else
      *out << *text;
  }
  *out << '"';
}

void PrintTo(const LinkCase& link, std::ostream* out) {
  PrintQuoted(link.given, out);
  *out << " -> ";
  PrintQuoted(link.handed, out);
}

// A link's click: the opener it calls, the address it carries, the text handed to the system.
struct ClickCase {
  void (*open)(const QString&);
  LinkCase link;
};

void PrintTo(const ClickCase& click, std::ostream* out) {
  *out << (click.open == OpenMailLink ? "mail " : "web ");
  PrintTo(click.link, out);
}

class LinkClickTest : public testing::TestWithParam<ClickCase> {};

// The web link hands over its address without outer spaces; the mail link hands over "mailto:"
// followed by its address as given.
TEST_P(LinkClickTest, HandsOverExactlyTheLinksText) {
  RecordingOpener opener;
  GetParam().open(QString::fromUtf8(GetParam().link.given));
  EXPECT_EQ(opener.Handed(), QStringList{QString::fromUtf8(GetParam().link.handed)});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LinkClickTest,
    testing::Values(
        ClickCase{OpenWebLink, {"https://tolvane.example.org/", "https://tolvane.example.org/"}},
        ClickCase{OpenWebLink, {"   https://tolvane.example.org/", "https://tolvane.example.org/"}},
        ClickCase{OpenWebLink, {"https://tolvane.example.org/  ", "https://tolvane.example.org/"}},
        ClickCase{OpenWebLink,
                  {"  https://tolvane.example.org/a b  ", "https://tolvane.example.org/a b"}},
        ClickCase{OpenWebLink,
                  {"\thttps://tolvane.example.org/ \n ", "\thttps://tolvane.example.org/ \n"}},
        ClickCase{OpenWebLink, {"    ", ""}}, ClickCase{OpenWebLink, {"", ""}},
        ClickCase{OpenMailLink, {"station@example.org", "mailto:station@example.org"}},
        ClickCase{OpenMailLink, {"  station@example.org ", "mailto:  station@example.org "}},
        ClickCase{OpenMailLink, {"", "mailto:"}}));

class LinkUrlTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkUrlTest, OpensOnlyCompleteAbsoluteAddressesUnchanged) {
  EXPECT_EQ(LinkUrl(QString::fromUtf8(GetParam().given)).toString(),
            QString::fromUtf8(GetParam().handed));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LinkUrlTest,
    testing::Values(LinkCase{"https://tolvane.example.org/", "https://tolvane.example.org/"},
                    LinkCase{"mailto:station@example.org", "mailto:station@example.org"},
                    LinkCase{"tolvane.example.org", ""},              // no scheme: not guessed
                    LinkCase{"https://tolvane.example.org/a b", ""},  // not a URL as written
                    LinkCase{"mailto:  station@example.org ", ""},
                    LinkCase{"https://exa mple.org/", ""}, LinkCase{"", ""}));

}  // namespace
}  // namespace tolvane
