#include "tests/html_tokenizer_model.h"

#include <cstdint>

#include "engine/web/character_references.h"

namespace zarvinek::web {

namespace {

constexpr int kEof = -1;
const std::string kReplacement = "\xEF\xBF\xBD";

bool IsSpace(int c) {
  return c == '\t' || c == '\n' || c == '\f' || c == ' ';
}
bool IsUpper(int c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(int c) {
  return c >= 'a' && c <= 'z';
}
bool IsAlpha(int c) {
  return IsUpper(c) || IsLower(c);
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
bool IsHex(int c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char Lower(int c) {
  return char(IsUpper(c) ? c + ('a' - 'A') : c);
}

// The replacements of numeric references, written out as the standard's
// table lists them.
std::uint32_t NumericReplacement(std::uint64_t n) {
  struct Pair {
    std::uint32_t from, to;
  };
  static const Pair kTable[] = {
      {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
      {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160},
      {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019},
      {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
      {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153},
      {0x9E, 0x017E}, {0x9F, 0x0178},
  };
  if (n == 0 || n > 0x10FFFF)
    return 0xFFFD;
  if (n >= 0xD800 && n <= 0xDFFF)
    return 0xFFFD;
  for (const Pair& pair : kTable) {
    if (pair.from == n)
      return pair.to;
  }
  return std::uint32_t(n);
}

class Model {
 public:
  explicit Model(std::string_view raw) : text_(PreprocessHtml(raw)) {}

  std::vector<RecordedTag> Run() {
    while (Step(Next())) {
    }
    return std::move(tags_);
  }

 private:
  enum State {
    kData,
    kRcdata,
    kRawtext,
    kScriptData,
    kPlaintext,
    kTagOpen,
    kEndTagOpen,
    kTagName,
    kRawLessThan,     // RCDATA and RAWTEXT: after '<'
    kRawEndTagOpen,   // after "</"
    kRawEndTagName,   // the name of a possible end tag
    kScriptLessThan,  // script data
    kScriptEndTagOpen,
    kScriptEndTagName,
    kScriptEscapeStart,
    kScriptEscapeStartDash,
    kScriptEscaped,
    kScriptEscapedDash,
    kScriptEscapedDashDash,
    kScriptEscapedLessThan,
    kScriptEscapedEndTagOpen,
    kScriptEscapedEndTagName,
    kScriptDoubleEscapeStart,
    kScriptDoubleEscaped,
    kScriptDoubleEscapedDash,
    kScriptDoubleEscapedDashDash,
    kScriptDoubleEscapedLessThan,
    kScriptDoubleEscapeEnd,
    kBeforeAttributeName,
    kAttributeName,
    kAfterAttributeName,
    kBeforeAttributeValue,
    kAttributeValueDoubleQuoted,
    kAttributeValueSingleQuoted,
    kAttributeValueUnquoted,
    kAfterAttributeValueQuoted,
    kSelfClosingStartTag,
    kBogusComment,
    kMarkupDeclarationOpen,
    kCommentStart,
    kCommentStartDash,
    kComment,
    kCommentLessThan,
    kCommentLessThanBang,
    kCommentLessThanBangDash,
    kCommentLessThanBangDashDash,
    kCommentEndDash,
    kCommentEnd,
    kCommentEndBang,
    kDoctype,
    kBeforeDoctypeName,
    kDoctypeName,
    kAfterDoctypeName,
    kAfterDoctypeKeyword,
    kBeforeDoctypeIdentifier,
    kDoctypeIdentifier,
    kAfterDoctypeIdentifier,
    kBogusDoctype,
  };

  int Next() {
    if (pos_ >= text_.size()) {
      ++pos_;  // so that reconsuming the end gives the end again
      return kEof;
    }
    const int c = static_cast<unsigned char>(text_[pos_++]);
    return c;
  }
  void Reconsume() { --pos_; }
  WebLine LineOf(std::size_t at) {
    if (at < lineCountedTo_) {
      lineCountedTo_ = 0;
      lineAtCounted_ = 1;
    }
    for (; lineCountedTo_ < at && lineCountedTo_ < text_.size(); ++lineCountedTo_)
      lineAtCounted_ += text_[lineCountedTo_] == '\n';
    return lineAtCounted_;
  }
  bool LookingAt(std::string_view word, bool ignoreCase) const {
    if (text_.size() - pos_ < word.size())
      return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = text_[pos_ + i];
      if (ignoreCase)
        c = Lower(c);
      if (c != word[i])
        return false;
    }
    return true;
  }

  void NewTag(bool start, std::size_t lessThan) {
    tag_ = RecordedTag{};
    tag_.line = LineOf(lessThan);
    tagIsStart_ = start;
  }
  void NewAttribute(std::size_t at) {
    FinishAttribute();
    attribute_ = RecordedAttribute{"", "", LineOf(at)};
    haveAttribute_ = true;
    valueLineSet_ = false;
  }
  void StartValue(std::size_t at) {
    if (!valueLineSet_)
      attribute_.line = LineOf(at);
    valueLineSet_ = true;
  }
  void FinishAttribute() {
    if (!haveAttribute_)
      return;
    haveAttribute_ = false;
    for (const RecordedAttribute& earlier : tag_.attributes) {
      if (earlier.name == attribute_.name)
        return;
    }
    tag_.attributes.push_back(attribute_);
  }
  void EmitTag() {
    FinishAttribute();
    state_ = kData;
    if (!tagIsStart_)
      return;
    tags_.push_back(tag_);
    lastStartTag_ = tag_.name;
    const std::string& n = tag_.name;
    if (n == "script")
      state_ = kScriptData;
    else if (n == "style" || n == "xmp" || n == "iframe" || n == "noembed" || n == "noframes")
      state_ = kRawtext;
    else if (n == "title" || n == "textarea")
      state_ = kRcdata;
    else if (n == "plaintext")
      state_ = kPlaintext;
  }

  // The character reference state, entered on the '&' of an attribute value.
  void CharacterReference() {
    const int c = Next();
    if (c == '#') {
      const std::size_t start = pos_ - 2;  // the '&'
      bool hex = false;
      int d = Next();
      if (d == 'x' || d == 'X') {
        hex = true;
        d = Next();
      }
      if (!(hex ? IsHex(d) : IsDigit(d))) {
        Reconsume();
        attribute_.value += text_.substr(start, pos_ - start);
        return;
      }
      std::uint64_t n = 0;
      while (hex ? IsHex(d) : IsDigit(d)) {
        const int digit = IsDigit(d) ? d - '0' : Lower(d) - 'a' + 10;
        n = n * (hex ? 16 : 10) + std::uint64_t(digit);
        if (n > 0x10FFFF)
          n = 0x110000;
        d = Next();
      }
      if (d != ';')
        Reconsume();
      AppendUtf8(NumericReplacement(n), attribute_.value);
      return;
    }
    Reconsume();
    if (!(IsAlpha(c) || IsDigit(c))) {
      attribute_.value += '&';
      return;
    }
    // The longest name of the table that the text goes on with.
    const std::string_view rest = std::string_view(text_).substr(pos_);
    const NamedCharacterReference* best = nullptr;
    for (const NamedCharacterReference& reference : NamedCharacterReferences()) {
      if (rest.starts_with(reference.name) &&
          (best == nullptr || reference.name.size() > best->name.size()))
        best = &reference;
    }
    if (best == nullptr) {
      attribute_.value += '&';  // the ambiguous ampersand: the letters follow as they are
      return;
    }
    pos_ += best->name.size();
    const int after = pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : kEof;
    if (best->name.back() != ';' && (after == '=' || IsAlpha(after) || IsDigit(after))) {
      attribute_.value += '&';
      attribute_.value += best->name;
      return;
    }
    attribute_.value += best->replacement;
  }

  // Whether the end tag whose name is being read is that of the element
  // whose text this is.
  bool Appropriate() const { return tagIsStart_ == false && tag_.name == lastStartTag_; }

  // The name states of a possible end tag in RCDATA, RAWTEXT and script
  // data. Returns false when `c` ends the name without making a tag.
  bool EndTagName(int c, State back) {
    if (IsSpace(c) && Appropriate()) {
      state_ = kBeforeAttributeName;
    } else if (c == '/' && Appropriate()) {
      state_ = kSelfClosingStartTag;
    } else if (c == '>' && Appropriate()) {
      EmitTag();
    } else if (IsAlpha(c)) {
      tag_.name += Lower(c);
      buffer_ += char(c);
    } else {
      state_ = back;
      Reconsume();
    }
    return true;
  }

  // One step; returns false at the end of the input.
  bool Step(int c) {
    switch (state_) {
      case kData:
        if (c == '<') {
          lessThan_ = pos_ - 1;
          state_ = kTagOpen;
        }
        return c != kEof;
      case kRcdata:
      case kRawtext:
        if (c == '<') {
          rawState_ = state_;
          state_ = kRawLessThan;
        }
        return c != kEof;
      case kPlaintext:
        return c != kEof;
      case kTagOpen:
        if (c == '!') {
          state_ = kMarkupDeclarationOpen;
        } else if (c == '/') {
          state_ = kEndTagOpen;
        } else if (IsAlpha(c)) {
          NewTag(true, lessThan_);
          state_ = kTagName;
          Reconsume();
        } else if (c == '?') {
          state_ = kBogusComment;
          Reconsume();
        } else {
          state_ = kData;
          Reconsume();
        }
        return true;
      case kEndTagOpen:
        if (IsAlpha(c)) {
          NewTag(false, lessThan_);
          state_ = kTagName;
          Reconsume();
        } else if (c == '>') {
          state_ = kData;
        } else if (c == kEof) {
          return false;
        } else {
          state_ = kBogusComment;
          Reconsume();
        }
        return true;
      case kTagName:
        if (IsSpace(c)) {
          state_ = kBeforeAttributeName;
        } else if (c == '/') {
          state_ = kSelfClosingStartTag;
        } else if (c == '>') {
          EmitTag();
        } else if (c == 0) {
          tag_.name += kReplacement;
        } else if (c == kEof) {
          return false;
        } else {
          tag_.name += Lower(c);
        }
        return true;
      case kRawLessThan:
        if (c == '/') {
          buffer_.clear();
          state_ = kRawEndTagOpen;
        } else {
          state_ = rawState_;
          Reconsume();
        }
        return true;
      case kRawEndTagOpen:
        if (IsAlpha(c)) {
          NewTag(false, pos_ - 3);
          state_ = kRawEndTagName;
        } else {
          state_ = rawState_;
        }
        Reconsume();
        return true;
      case kRawEndTagName:
        return EndTagName(c, rawState_);
      case kScriptData:
        if (c == '<')
          state_ = kScriptLessThan;
        return c != kEof;
      case kScriptLessThan:
        if (c == '/') {
          buffer_.clear();
          state_ = kScriptEndTagOpen;
        } else if (c == '!') {
          state_ = kScriptEscapeStart;
        } else {
          state_ = kScriptData;
          Reconsume();
        }
        return true;
      case kScriptEndTagOpen:
        if (IsAlpha(c)) {
          NewTag(false, pos_ - 3);
          state_ = kScriptEndTagName;
        } else {
          state_ = kScriptData;
        }
        Reconsume();
        return true;
      case kScriptEndTagName:
        return EndTagName(c, kScriptData);
      case kScriptEscapeStart:
        if (c == '-') {
          state_ = kScriptEscapeStartDash;
        } else {
          state_ = kScriptData;
          Reconsume();
        }
        return true;
      case kScriptEscapeStartDash:
        if (c == '-') {
          state_ = kScriptEscapedDashDash;
        } else {
          state_ = kScriptData;
          Reconsume();
        }
        return true;
      case kScriptEscaped:
        if (c == '-')
          state_ = kScriptEscapedDash;
        else if (c == '<')
          state_ = kScriptEscapedLessThan;
        return c != kEof;
      case kScriptEscapedDash:
        if (c == '-')
          state_ = kScriptEscapedDashDash;
        else if (c == '<')
          state_ = kScriptEscapedLessThan;
        else
          state_ = kScriptEscaped;
        return c != kEof;
      case kScriptEscapedDashDash:
        if (c == '<')
          state_ = kScriptEscapedLessThan;
        else if (c == '>')
          state_ = kScriptData;
        else if (c != '-')
          state_ = kScriptEscaped;
        return c != kEof;
      case kScriptEscapedLessThan:
        if (c == '/') {
          buffer_.clear();
          state_ = kScriptEscapedEndTagOpen;
        } else if (IsAlpha(c)) {
          buffer_.clear();
          state_ = kScriptDoubleEscapeStart;
          Reconsume();
        } else {
          state_ = kScriptEscaped;
          Reconsume();
        }
        return true;
      case kScriptEscapedEndTagOpen:
        if (IsAlpha(c)) {
          NewTag(false, pos_ - 3);
          state_ = kScriptEscapedEndTagName;
        } else {
          state_ = kScriptEscaped;
        }
        Reconsume();
        return true;
      case kScriptEscapedEndTagName:
        return EndTagName(c, kScriptEscaped);
      case kScriptDoubleEscapeStart:
      case kScriptDoubleEscapeEnd: {
        const bool starting = state_ == kScriptDoubleEscapeStart;
        if (IsSpace(c) || c == '/' || c == '>') {
          const bool script = buffer_ == "script";
          state_ = starting == script ? kScriptDoubleEscaped : kScriptEscaped;
        } else if (IsAlpha(c)) {
          buffer_ += Lower(c);
        } else {
          state_ = starting ? kScriptEscaped : kScriptDoubleEscaped;
          Reconsume();
        }
        return true;
      }
      case kScriptDoubleEscaped:
        if (c == '-')
          state_ = kScriptDoubleEscapedDash;
        else if (c == '<')
          state_ = kScriptDoubleEscapedLessThan;
        return c != kEof;
      case kScriptDoubleEscapedDash:
        if (c == '-')
          state_ = kScriptDoubleEscapedDashDash;
        else if (c == '<')
          state_ = kScriptDoubleEscapedLessThan;
        else
          state_ = kScriptDoubleEscaped;
        return c != kEof;
      case kScriptDoubleEscapedDashDash:
        if (c == '<')
          state_ = kScriptDoubleEscapedLessThan;
        else if (c == '>')
          state_ = kScriptData;
        else if (c != '-')
          state_ = kScriptDoubleEscaped;
        return c != kEof;
      case kScriptDoubleEscapedLessThan:
        if (c == '/') {
          buffer_.clear();
          state_ = kScriptDoubleEscapeEnd;
        } else {
          state_ = kScriptDoubleEscaped;
          Reconsume();
        }
        return true;
      case kBeforeAttributeName:
        if (IsSpace(c))
          return true;
        if (c == '/' || c == '>' || c == kEof) {
          state_ = kAfterAttributeName;
          Reconsume();
        } else if (c == '=') {
          NewAttribute(pos_ - 1);
          attribute_.name = "=";
          state_ = kAttributeName;
        } else {
          NewAttribute(pos_ - 1);
          state_ = kAttributeName;
          Reconsume();
        }
        return true;
      case kAttributeName:
        if (IsSpace(c) || c == '/' || c == '>' || c == kEof) {
          state_ = kAfterAttributeName;
          Reconsume();
        } else if (c == '=') {
          state_ = kBeforeAttributeValue;
        } else if (c == 0) {
          attribute_.name += kReplacement;
        } else {
          attribute_.name += Lower(c);
        }
        return true;
      case kAfterAttributeName:
        if (IsSpace(c))
          return true;
        if (c == '/') {
          state_ = kSelfClosingStartTag;
        } else if (c == '=') {
          state_ = kBeforeAttributeValue;
        } else if (c == '>') {
          EmitTag();
        } else if (c == kEof) {
          return false;
        } else {
          NewAttribute(pos_ - 1);
          state_ = kAttributeName;
          Reconsume();
        }
        return true;
      case kBeforeAttributeValue:
        if (IsSpace(c))
          return true;
        if (c == '"') {
          StartValue(pos_);
          state_ = kAttributeValueDoubleQuoted;
        } else if (c == '\'') {
          StartValue(pos_);
          state_ = kAttributeValueSingleQuoted;
        } else if (c == '>') {
          StartValue(pos_ - 1);
          EmitTag();
        } else {
          StartValue(pos_ - 1);
          state_ = kAttributeValueUnquoted;
          Reconsume();
        }
        return true;
      case kAttributeValueDoubleQuoted:
      case kAttributeValueSingleQuoted:
        if (c == (state_ == kAttributeValueDoubleQuoted ? '"' : '\'')) {
          state_ = kAfterAttributeValueQuoted;
        } else if (c == '&') {
          CharacterReference();
        } else if (c == 0) {
          attribute_.value += kReplacement;
        } else if (c == kEof) {
          return false;
        } else {
          attribute_.value += char(c);
        }
        return true;
      case kAttributeValueUnquoted:
        if (IsSpace(c)) {
          state_ = kBeforeAttributeName;
        } else if (c == '&') {
          CharacterReference();
        } else if (c == '>') {
          EmitTag();
        } else if (c == 0) {
          attribute_.value += kReplacement;
        } else if (c == kEof) {
          return false;
        } else {
          attribute_.value += char(c);
        }
        return true;
      case kAfterAttributeValueQuoted:
        if (IsSpace(c)) {
          state_ = kBeforeAttributeName;
        } else if (c == '/') {
          state_ = kSelfClosingStartTag;
        } else if (c == '>') {
          EmitTag();
        } else if (c == kEof) {
          return false;
        } else {
          state_ = kBeforeAttributeName;
          Reconsume();
        }
        return true;
      case kSelfClosingStartTag:
        if (c == '>') {
          tag_.selfClosing = true;
          EmitTag();
        } else if (c == kEof) {
          return false;
        } else {
          state_ = kBeforeAttributeName;
          Reconsume();
        }
        return true;
      case kBogusComment:
        if (c == '>')
          state_ = kData;
        return c != kEof;
      case kMarkupDeclarationOpen:
        Reconsume();
        if (LookingAt("--", false)) {
          pos_ += 2;
          state_ = kCommentStart;
        } else if (LookingAt("doctype", true)) {
          pos_ += 7;
          state_ = kDoctype;
        } else if (LookingAt("[CDATA[", false)) {
          pos_ += 7;  // not in foreign content: a bogus comment
          state_ = kBogusComment;
        } else {
          state_ = kBogusComment;
        }
        return true;
      case kCommentStart:
        if (c == '-') {
          state_ = kCommentStartDash;
        } else if (c == '>') {
          state_ = kData;
        } else {
          state_ = kComment;
          Reconsume();
        }
        return true;
      case kCommentStartDash:
        if (c == '-') {
          state_ = kCommentEnd;
        } else if (c == '>') {
          state_ = kData;
        } else if (c == kEof) {
          return false;
        } else {
          state_ = kComment;
          Reconsume();
        }
        return true;
      case kComment:
        if (c == '<')
          state_ = kCommentLessThan;
        else if (c == '-')
          state_ = kCommentEndDash;
        return c != kEof;
      case kCommentLessThan:
        if (c == '!') {
          state_ = kCommentLessThanBang;
        } else if (c != '<') {
          state_ = kComment;
          Reconsume();
        }
        return true;
      case kCommentLessThanBang:
        if (c == '-') {
          state_ = kCommentLessThanBangDash;
        } else {
          state_ = kComment;
          Reconsume();
        }
        return true;
      case kCommentLessThanBangDash:
        if (c == '-') {
          state_ = kCommentLessThanBangDashDash;
        } else {
          state_ = kCommentEndDash;
          Reconsume();
        }
        return true;
      case kCommentLessThanBangDashDash:
        state_ = kCommentEnd;
        Reconsume();
        return true;
      case kCommentEndDash:
        if (c == '-') {
          state_ = kCommentEnd;
        } else if (c == kEof) {
          return false;
        } else {
          state_ = kComment;
          Reconsume();
        }
        return true;
      case kCommentEnd:
        if (c == '>') {
          state_ = kData;
        } else if (c == '!') {
          state_ = kCommentEndBang;
        } else if (c == kEof) {
          return false;
        } else if (c != '-') {
          state_ = kComment;
          Reconsume();
        }
        return true;
      case kCommentEndBang:
        if (c == '-') {
          state_ = kCommentEndDash;
        } else if (c == '>') {
          state_ = kData;
        } else if (c == kEof) {
          return false;
        } else {
          state_ = kComment;
          Reconsume();
        }
        return true;
      case kDoctype:
        if (c == kEof)
          return false;
        state_ = kBeforeDoctypeName;
        if (!IsSpace(c))
          Reconsume();
        return true;
      case kBeforeDoctypeName:
        if (IsSpace(c))
          return true;
        if (c == '>')
          state_ = kData;
        else if (c == kEof)
          return false;
        else
          state_ = kDoctypeName;
        return true;
      case kDoctypeName:
        if (IsSpace(c))
          state_ = kAfterDoctypeName;
        else if (c == '>')
          state_ = kData;
        return c != kEof;
      case kAfterDoctypeName:
        if (IsSpace(c))
          return true;
        if (c == '>') {
          state_ = kData;
        } else if (c == kEof) {
          return false;
        } else {
          Reconsume();
          if (LookingAt("public", true) || LookingAt("system", true)) {
            pos_ += 6;
            state_ = kAfterDoctypeKeyword;
          } else {
            state_ = kBogusDoctype;
          }
        }
        return true;
      case kAfterDoctypeKeyword:
      case kBeforeDoctypeIdentifier:
      case kAfterDoctypeIdentifier:
        // The public and the system identifier alike: a quote opens one.
        if (IsSpace(c))
          return true;
        if (c == '"' || c == '\'') {
          quote_ = c;
          state_ = kDoctypeIdentifier;
        } else if (c == '>') {
          state_ = kData;
        } else if (c == kEof) {
          return false;
        } else {
          state_ = kBogusDoctype;
          Reconsume();
        }
        return true;
      case kDoctypeIdentifier:
        if (c == quote_)
          state_ = kAfterDoctypeIdentifier;
        else if (c == '>')
          state_ = kData;  // abruptly ended
        return c != kEof;
      case kBogusDoctype:
        if (c == '>')
          state_ = kData;
        return c != kEof;
    }
    return c != kEof;
  }

  const std::string text_;
  std::size_t pos_ = 0;
  std::size_t lineCountedTo_ = 0;
  WebLine lineAtCounted_ = 1;
  State state_ = kData;
  State rawState_ = kRcdata;
  std::size_t lessThan_ = 0;
  std::string buffer_;
  std::string lastStartTag_;
  int quote_ = 0;

  RecordedTag tag_;
  bool tagIsStart_ = false;
  RecordedAttribute attribute_;
  bool haveAttribute_ = false;
  bool valueLineSet_ = false;
  std::vector<RecordedTag> tags_;
};

class RecordingSink final : public StartTagSink {
 public:
  void OnStartTag(const StartTag& tag) override {
    RecordedTag recorded{std::string(tag.name), {}, tag.selfClosing, tag.line};
    for (const TagAttribute& attribute : tag.attributes) {
      recorded.attributes.push_back(
          {std::string(attribute.name), std::string(attribute.value), attribute.line});
    }
    tags.push_back(std::move(recorded));
  }
  std::vector<RecordedTag> tags;
};

}  // namespace

// "Preprocessing the input stream": CR LF and a lone CR become LF.
std::string PreprocessHtml(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < raw.size() && raw[i + 1] == '\n')
        ++i;
    } else {
      text.push_back(raw[i]);
    }
  }
  return text;
}

std::vector<RecordedTag> TokenizeByModel(std::string_view document) {
  return Model(document).Run();
}

std::vector<RecordedTag> TokenizeAndRecord(std::string_view document) {
  RecordingSink sink;
  TokenizeHtml(document, sink);
  return std::move(sink.tags);
}

std::string Describe(const RecordedTag& tag) {
  std::string text = "<" + tag.name;
  for (const RecordedAttribute& attribute : tag.attributes)
    text += " " + attribute.name + "=\"" + attribute.value + "\"@" + std::to_string(attribute.line);
  text += tag.selfClosing ? " />" : ">";
  return text + " line " + std::to_string(tag.line);
}

}  // namespace zarvinek::web
