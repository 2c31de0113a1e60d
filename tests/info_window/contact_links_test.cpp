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

class WebLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(WebLinkTest, HandsOverTheAddressWithoutOuterSpaces) {
  RecordingOpener opener;
  OpenWebLink(QString::fromUtf8(GetParam().given));
  EXPECT_EQ(opener.Handed(), QStringList{QString::fromUtf8(GetParam().handed)});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebLinkTest,
    testing::Values(
        LinkCase{"https://tolvane.example.org/", "https://tolvane.example.org/"},
        LinkCase{"   https://tolvane.example.org/", "https://tolvane.example.org/"},
        LinkCase{"https://tolvane.example.org/  ", "https://tolvane.example.org/"},
        LinkCase{"  https://tolvane.example.org/a b  ", "https://tolvane.example.org/a b"},
        LinkCase{"\thttps://tolvane.example.org/ \n ", "\thttps://tolvane.example.org/ \n"},
        LinkCase{"    ", ""}, LinkCase{"", ""}));

class MailLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(MailLinkTest, HandsOverMailtoFollowedByTheAddressAsGiven) {
  RecordingOpener opener;
  OpenMailLink(QString::fromUtf8(GetParam().given));
  EXPECT_EQ(opener.Handed(), QStringList{QString::fromUtf8(GetParam().handed)});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, MailLinkTest,
    testing::Values(LinkCase{"station@example.org", "mailto:station@example.org"},
                    LinkCase{"  station@example.org ", "mailto:  station@example.org "},
                    LinkCase{"", "mailto:"}));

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
