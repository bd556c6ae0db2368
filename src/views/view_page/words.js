// The page's words in its language: the table the program puts into the
// page (the element #page-words, from views/page_words.cpp, where each word's
// English lives), read once. word(key, ...) gives a word with its places
// {1}, {2}, ... filled by the arguments; a key the table lacks gives the key
// itself, so that a missing word shows as such and never stops the page.
// decimalText writes a number for people with the decimal mark of the
// page's language (<html lang>): "162.000" is a hundred and sixty-two
// thousand to an Italian reader.

const WORDS = readWords();

function readWords() {
  const element = document.getElementById('page-words');
  try {
    const table = element ? JSON.parse(element.textContent) : {};
    return table && typeof table === 'object' ? table : {};
  } catch (e) {
    return {};
  }
}

function word(key) {
  const text = Object.prototype.hasOwnProperty.call(WORDS, key) ? String(WORDS[key]) : key;
  const args = arguments;
  return text.replace(/\{([1-9][0-9]*)\}/g, function (place, n) {
    return Number(n) < args.length ? String(args[Number(n)]) : place;
  });
}

// The decimal mark of the page's language, "." when the browser knows none.
const DECIMAL_MARK = (function () {
  try {
    const parts = new Intl.NumberFormat(document.documentElement.lang || 'en').formatToParts(1.5);
    const mark = parts.find(function (p) { return p.type === 'decimal'; });
    return mark ? mark.value : '.';
  } catch (e) {
    return '.';
  }
})();

// A number with `digits` decimals, rounded as toFixed rounds, with the
// page's decimal mark.
function decimalText(value, digits) {
  return value.toFixed(digits).replace('.', DECIMAL_MARK);
}

// A text of the live preview's data in the page's language: its translation
// under the page's language tag (<html lang>) when the data carries one, the
// English as it came otherwise.
function inPageLanguage(text, translations) {
  const tag = document.documentElement.lang;
  return translations && typeof translations[tag] === 'string' ? translations[tag] : text;
}
