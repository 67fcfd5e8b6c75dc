// The adaptive models of the MP3 engine; see QvMp3Models.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Models.h"

#include <cstdlib>
#include <new>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

namespace qvmp3 {

namespace {
// Zero-filled allocation; std::bad_alloc when memory is exhausted.
void* fcalloc(size_t n, size_t size) {
  void* p = std::calloc(n == 0 ? 1 : n, size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
[[noreturn]] void damaged() { throw errorinfo{kDamaged, 2}; }
}  // namespace

// ---------------------------------------------------------------- model_s

model_s::model_s(int nsymbols, int ncontexts, int maxorder, int maxcount)
    : nsymbols_(nsymbols), ncontexts_(ncontexts < 1 ? 1 : ncontexts), maxorder_(maxorder), maxcount_(maxcount) {
  try {
    totals_ = static_cast<int32_t*>(fcalloc(static_cast<size_t>(nsymbols_) + 2, sizeof(int32_t)));
    scoreboard_ = static_cast<unsigned char*>(fcalloc(static_cast<size_t>(nsymbols_), 1));
    excluded_ = static_cast<int*>(fcalloc(static_cast<size_t>(nsymbols_), sizeof(int)));
    contexts_ = static_cast<table_s**>(fcalloc(static_cast<size_t>(maxorder_) + 2, sizeof(table_s*)));
    // order -1: every symbol at count 1, all links to the one order-0 table
    root_ = new_table(true);
    root_->counts = static_cast<uint16_t*>(fcalloc(static_cast<size_t>(nsymbols_), sizeof(uint16_t)));
    for (int i = 0; i < nsymbols_; i++) root_->counts[i] = 1;
    root_->max_count = 1;
    root_->max_symbol = static_cast<uint16_t>(nsymbols_);
    table_s* order0 = new_table(maxorder_ > 0);
    order0->lesser = root_;
    for (int i = 0; i < ncontexts_; i++) root_->links[i] = order0;
    contexts_[0] = root_;
    contexts_[1] = order0;
    for (int k = 1; k <= maxorder_; k++) {
      table_s* t = new_table(k < maxorder_);
      t->lesser = contexts_[k];
      contexts_[k]->links[0] = t;
      contexts_[k + 1] = t;
    }
  } catch (...) {
    cleanup();
    throw;
  }
  sb0_count_ = nsymbols_;
  current_order_ = maxorder_;
}

model_s::~model_s() { cleanup(); }

table_s* model_s::new_table(bool withLinks) {
  table_s* t = static_cast<table_s*>(fcalloc(1, sizeof(table_s)));
  if (withLinks) {
    try {
      t->links = static_cast<table_s**>(fcalloc(static_cast<size_t>(ncontexts_), sizeof(table_s*)));
    } catch (...) {
      std::free(t);
      throw;
    }
  }
  return t;
}

void model_s::free_tree(table_s* t, int order) {
  if (t == nullptr) return;
  if (t->links != nullptr && order < maxorder_) {
    for (int i = 0; i < ncontexts_; i++) free_tree(t->links[i], order + 1);
  }
  std::free(t->links);
  std::free(t->counts);
  std::free(t);
}

void model_s::cleanup() {
  if (root_ != nullptr) {
    if (root_->links != nullptr) free_tree(root_->links[0], 0);
    std::free(root_->links);
    std::free(root_->counts);
    std::free(root_);
    root_ = nullptr;
  }
  std::free(totals_);
  std::free(scoreboard_);
  std::free(excluded_);
  std::free(contexts_);
  totals_ = nullptr;
  scoreboard_ = nullptr;
  excluded_ = nullptr;
  contexts_ = nullptr;
}

void model_s::totalize(table_s* t) {
  if (t->counts == nullptr) {
    t->counts = static_cast<uint16_t*>(fcalloc(static_cast<size_t>(nsymbols_), sizeof(uint16_t)));
    totals_[0] = 1;
    totals_[1] = 0;
    return;
  }
  int before = sb0_count_;
  int32_t sum = 0;
  for (int i = t->max_symbol + 1; i >= 1; i--) {
    totals_[i] = sum;
    if (i >= 2) {
      int s = i - 2;
      if (!scoreboard_[s] && t->counts[s] != 0) {
        scoreboard_[s] = 1;
        excluded_[nexcluded_++] = s;
        sb0_count_--;
        sum += t->counts[s];
      }
    }
  }
  int after = sb0_count_;
  uint32_t esc;
  if (after == before) {
    esc = 1;
  } else if (after == 0) {
    esc = 0;
  } else {
    uint32_t den = static_cast<uint32_t>(before) * t->max_count;
    esc = (den == 0 ? 0 : static_cast<uint32_t>(after) * static_cast<uint32_t>(before - after) / den) + 1;
  }
  totals_[0] = static_cast<int32_t>(esc) + totals_[1];
}

int model_s::convert_int_to_symbol(int c, symbol* s) {
  table_s* t = contexts_[current_order_ + 1];
  totalize(t);
  s->scale = static_cast<uint32_t>(totals_[0]);
  if (c >= 0 && c < t->max_symbol && t->counts[c] != 0 && current_order_ >= 0) {
    s->low_count = static_cast<uint32_t>(totals_[c + 2]);
    s->high_count = static_cast<uint32_t>(totals_[c + 1]);
    return 0;
  }
  if (current_order_ < 0) {
    // order -1 holds every symbol
    if (c < 0 || c >= nsymbols_) damaged();
    s->low_count = static_cast<uint32_t>(totals_[c + 2]);
    s->high_count = static_cast<uint32_t>(totals_[c + 1]);
    return 0;
  }
  s->low_count = static_cast<uint32_t>(totals_[1]);
  s->high_count = static_cast<uint32_t>(totals_[0]);
  current_order_--;
  return 1;
}

void model_s::get_symbol_scale(symbol* s) {
  totalize(contexts_[current_order_ + 1]);
  s->scale = static_cast<uint32_t>(totals_[0]);
}

int model_s::convert_symbol_to_int(unsigned int count, symbol* s) {
  table_s* t = contexts_[current_order_ + 1];
  int32_t cnt = static_cast<int32_t>(count);
  if (t->counts == nullptr || totals_[1] <= cnt) {
    s->low_count = static_cast<uint32_t>(totals_[1]);
    s->high_count = static_cast<uint32_t>(totals_[0]);
    // escaping below order -1 only a damaged stream can ask for
    if (current_order_ < 0) damaged();
    current_order_--;
    return kEscape;
  }
  int k = 2;
  while (totals_[k] > cnt) k++;
  s->low_count = static_cast<uint32_t>(totals_[k]);
  s->high_count = static_cast<uint32_t>(totals_[k - 1]);
  return k - 2;
}

void model_s::update_model(int c) {
  if (c >= 0 && c < nsymbols_) {
    for (int k = current_order_ < 0 ? 0 : current_order_; k <= maxorder_; k++) {
      table_s* t = contexts_[k + 1];
      if (t->counts == nullptr)
        t->counts = static_cast<uint16_t*>(fcalloc(static_cast<size_t>(nsymbols_), sizeof(uint16_t)));
      uint16_t v = ++t->counts[c];
      if (v > t->max_count) t->max_count = v;
      if (c >= t->max_symbol) t->max_symbol = static_cast<uint16_t>(c + 1);
      if (v >= maxcount_) {
        int top = 0;
        for (int i = 0; i < t->max_symbol; i++) {
          t->counts[i] >>= 1;
          if (t->counts[i] != 0) top = i + 1;
        }
        t->max_count >>= 1;
        t->max_symbol = static_cast<uint16_t>(top);
      }
    }
  }
  current_order_ = maxorder_;
  for (int i = 0; i < nexcluded_; i++) scoreboard_[excluded_[i]] = 0;
  nexcluded_ = 0;
  sb0_count_ = nsymbols_;
}

void model_s::shift_context(int c) {
  if (c < 0) return;
  if (c >= ncontexts_) damaged();
  // new order-k context = link c of the old order-(k-1) one, from the top down
  for (int k = maxorder_; k >= 1; k--) {
    table_s* parent = contexts_[k];  // old order k-1
    table_s* t = parent->links[c];
    if (t == nullptr) {
      t = new_table(k < maxorder_);
      parent->links[c] = t;
    }
    contexts_[k + 1] = t;
  }
  for (int k = 1; k <= maxorder_; k++) {
    if (contexts_[k + 1]->lesser == nullptr) contexts_[k + 1]->lesser = contexts_[k];
  }
}

void model_s::flush_tree(table_s* t, int order, int n) {
  if (t == nullptr) return;
  if (t->counts != nullptr) {
    int top = 0;
    for (int i = 0; i < t->max_symbol; i++) {
      t->counts[i] >>= n;
      if (t->counts[i] != 0) top = i + 1;
    }
    t->max_count >>= n;
    t->max_symbol = static_cast<uint16_t>(top);
  }
  if (t->links != nullptr && order < maxorder_) {
    for (int i = 0; i < ncontexts_; i++) flush_tree(t->links[i], order + 1, n);
  }
}

void model_s::flush_model(int n) { flush_tree(root_->links[0], 0, n); }

void model_s::encode(aricoder* enc, int c) {
  symbol s;
  int esc;
  do {
    esc = convert_int_to_symbol(c, &s);
    enc->encode(&s);
  } while (esc);
  update_model(c);
}

int model_s::decode(aricoder* dec) {
  symbol s;
  int c;
  do {
    get_symbol_scale(&s);
    unsigned int cnt = dec->decode_count(&s);
    c = convert_symbol_to_int(cnt, &s);
    dec->decode(&s);
  } while (c == kEscape);
  update_model(c);
  return c;
}

// ---------------------------------------------------------------- model_b

model_b::model_b(int ncontexts, int maxorder, int maxcount)
    : ncontexts_(ncontexts < 1 ? 1 : ncontexts), maxorder_(maxorder), maxcount_(maxcount) {
  try {
    contexts_ = static_cast<table_b**>(fcalloc(static_cast<size_t>(maxorder_) + 2, sizeof(table_b*)));
    root_ = new_table(true);
    root_->counts = static_cast<uint16_t*>(fcalloc(2, sizeof(uint16_t)));
    root_->counts[0] = root_->counts[1] = 1;
    root_->scale = 2;
    table_b* order0 = new_table(maxorder_ > 0);
    order0->lesser = root_;
    for (int i = 0; i < ncontexts_; i++) root_->links[i] = order0;
    contexts_[0] = root_;
    contexts_[1] = order0;
    for (int k = 1; k <= maxorder_; k++) {
      table_b* t = new_table(k < maxorder_);
      t->lesser = contexts_[k];
      contexts_[k]->links[0] = t;
      contexts_[k + 1] = t;
    }
  } catch (...) {
    cleanup();
    throw;
  }
}

model_b::~model_b() { cleanup(); }

table_b* model_b::new_table(bool withLinks) {
  table_b* t = static_cast<table_b*>(fcalloc(1, sizeof(table_b)));
  if (withLinks) {
    try {
      t->links = static_cast<table_b**>(fcalloc(static_cast<size_t>(ncontexts_), sizeof(table_b*)));
    } catch (...) {
      std::free(t);
      throw;
    }
  }
  return t;
}

void model_b::free_tree(table_b* t, int order) {
  if (t == nullptr) return;
  if (t->links != nullptr && order < maxorder_) {
    for (int i = 0; i < ncontexts_; i++) free_tree(t->links[i], order + 1);
  }
  std::free(t->links);
  std::free(t->counts);
  std::free(t);
}

void model_b::cleanup() {
  if (root_ != nullptr) {
    if (root_->links != nullptr) free_tree(root_->links[0], 0);
    std::free(root_->links);
    std::free(root_->counts);
    std::free(root_);
    root_ = nullptr;
  }
  std::free(contexts_);
  contexts_ = nullptr;
}

table_b* model_b::current() {
  table_b* t = contexts_[maxorder_ + 1];
  if (t->counts == nullptr) {
    t->counts = static_cast<uint16_t*>(fcalloc(2, sizeof(uint16_t)));
    t->counts[0] = t->counts[1] = 1;
    t->scale = 2;
  }
  return t;
}

int model_b::convert_int_to_symbol(int c, symbol* s) {
  table_b* t = current();
  s->scale = t->scale;
  if (c == 0) {
    s->low_count = 0;
    s->high_count = t->counts[0];
  } else {
    s->low_count = t->counts[0];
    s->high_count = t->scale;
  }
  return 0;
}

void model_b::get_symbol_scale(symbol* s) { s->scale = current()->scale; }

int model_b::convert_symbol_to_int(unsigned int count, symbol* s) {
  table_b* t = current();
  if (count < t->counts[0]) {
    s->low_count = 0;
    s->high_count = t->counts[0];
    return 0;
  }
  s->low_count = t->counts[0];
  s->high_count = t->scale;
  return 1;
}

void model_b::update_model(int c) {
  if (c < 0 || c > 1 || maxorder_ < 0) return;
  table_b* t = current();
  t->counts[c]++;
  t->scale++;
  if (t->counts[c] >= maxcount_) {
    t->counts[0] = static_cast<uint16_t>(t->counts[0] >> 1 ? t->counts[0] >> 1 : 1);
    t->counts[1] = static_cast<uint16_t>(t->counts[1] >> 1 ? t->counts[1] >> 1 : 1);
    t->scale = static_cast<uint32_t>(t->counts[0]) + t->counts[1];
  }
}

void model_b::shift_context(int c) {
  if (c < 0) return;
  if (c >= ncontexts_) damaged();
  for (int k = maxorder_; k >= 1; k--) {
    table_b* parent = contexts_[k];
    table_b* t = parent->links[c];
    if (t == nullptr) {
      t = new_table(k < maxorder_);
      parent->links[c] = t;
    }
    contexts_[k + 1] = t;
  }
  for (int k = 1; k <= maxorder_; k++) {
    if (contexts_[k + 1]->lesser == nullptr) contexts_[k + 1]->lesser = contexts_[k];
  }
}

void model_b::flush_tree(table_b* t, int order, int n) {
  if (t == nullptr) return;
  if (t->counts != nullptr) {
    t->counts[0] = static_cast<uint16_t>(t->counts[0] >> n ? t->counts[0] >> n : 1);
    t->counts[1] = static_cast<uint16_t>(t->counts[1] >> n ? t->counts[1] >> n : 1);
    t->scale = static_cast<uint32_t>(t->counts[0]) + t->counts[1];
  }
  if (t->links != nullptr && order < maxorder_) {
    for (int i = 0; i < ncontexts_; i++) flush_tree(t->links[i], order + 1, n);
  }
}

void model_b::flush_model(int n) { flush_tree(root_->links[0], 0, n); }

void model_b::encode(aricoder* enc, int bit) {
  symbol s;
  convert_int_to_symbol(bit, &s);
  enc->encode(&s);
  update_model(bit);
}

int model_b::decode(aricoder* dec) {
  symbol s;
  get_symbol_scale(&s);
  unsigned int cnt = dec->decode_count(&s);
  int bit = convert_symbol_to_int(cnt, &s);
  dec->decode(&s);
  update_model(bit);
  return bit;
}

}  // namespace qvmp3
