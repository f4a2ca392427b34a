"""Words drawn into pictures, in the five languages, and fitting them into a width.

Languages: en (English), my (Malay), th (Thai), id (Indonesian), vn (Vietnamese). Vietnamese is drawn in
FreeSans (its diacritics), the others in Purisa, the fonts the game itself uses for those languages.
"""

import os

from PIL import ImageFont

import base

LANGS = ["en", "my", "th", "id", "vn"]

FONT_FILES = {
    base.FONT_LATIN: "/usr/share/fonts/truetype/tlwg/Purisa-Bold.ttf",
    base.FONT_VN: "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
}


def font_for(lang):
    return base.FONT_VN if lang == "vn" else base.FONT_LATIN


_cache = {}


def width(s, font, size):
    path = FONT_FILES[font]
    key = (path, int(size * 4))
    if key not in _cache:
        _cache[key] = ImageFont.truetype(path, max(1, int(size * 4))) if os.path.exists(path) else None
    ft = _cache[key]
    if ft is None:
        return len(s) * size * 0.6
    return ft.getlength(s) / 4.0


def fit(s, font, max_w, max_size):
    """Largest size up to max_size at which s is at most max_w wide."""
    size = float(max_size)
    while size > 8 and width(s, font, size) > max_w:
        size *= 0.95
    return size


def label(x, y, s, lang, max_w, max_size, fill_=base.WHITE, anchor="middle", outline=None):
    font = font_for(lang)
    size = fit(s, font, max_w, max_size)
    # Thai marks stack above and below the line: a little smaller keeps them inside the picture.
    if lang == "th":
        size *= 0.92
    return base.text(x, y, s, size, fill_, font, anchor, outline)


WORDS = {
    "ready":      {"en": "READY", "my": "SEDIA", "th": "พร้อม", "id": "SIAP", "vn": "SẴN SÀNG"},
    "start":      {"en": "START!", "my": "MULA!", "th": "เริ่มเลย!", "id": "MULAI!", "vn": "BẮT ĐẦU!"},
    "select":     {"en": "SELECT", "my": "PILIH", "th": "เลือก", "id": "PILIH", "vn": "CHỌN"},
    "selected":   {"en": "SELECTED", "my": "DIPILIH", "th": "เลือกแล้ว", "id": "TERPILIH", "vn": "ĐÃ CHỌN"},
    "unlock":     {"en": "UNLOCK", "my": "BUKA", "th": "ปลดล็อก", "id": "BUKA", "vn": "MỞ KHÓA"},
    "heroes":     {"en": "HEROES", "my": "WIRA", "th": "ฮีโร่", "id": "PAHLAWAN", "vn": "ANH HÙNG"},
    "shop":       {"en": "SHOP", "my": "KEDAI", "th": "ร้านค้า", "id": "TOKO", "vn": "CỬA HÀNG"},
    "collection": {"en": "STICKERS", "my": "PELEKAT", "th": "สติกเกอร์", "id": "STIKER", "vn": "NHÃN DÁN"},
    "settings":   {"en": "SETTINGS", "my": "TETAPAN", "th": "ตั้งค่า", "id": "PENGATURAN", "vn": "CÀI ĐẶT"},
    "help":       {"en": "HOW TO PLAY", "my": "CARA BERMAIN", "th": "วิธีเล่น", "id": "CARA BERMAIN",
                   "vn": "CÁCH CHƠI"},
    "leaderboard": {"en": "LEADERBOARD", "my": "PAPAN MARKAH", "th": "อันดับ", "id": "PAPAN SKOR",
                    "vn": "BẢNG XẾP HẠNG"},
    "boss":       {"en": "BOSS", "my": "BOS", "th": "บอส", "id": "BOS", "vn": "TRÙM"},
    # The result's ribbon closes every battle, won or lost: its words fit both endings.
    "gameend":    {"en": "BATTLE OVER!", "my": "PERTEMPURAN TAMAT!", "th": "จบการต่อสู้!",
                   "id": "PERTEMPURAN USAI!", "vn": "TRẬN ĐẤU KẾT THÚC!"},
    "levelup":    {"en": "LEVEL UP!", "my": "NAIK TAHAP!", "th": "เลเวลอัป!", "id": "NAIK LEVEL!",
                   "vn": "LÊN CẤP!"},
    "share":      {"en": "SHARE", "my": "KONGSI", "th": "แชร์", "id": "BAGIKAN", "vn": "CHIA SẺ"},
    "items":      {"en": "PICK YOUR ITEMS", "my": "PILIH ITEM ANDA", "th": "เลือกไอเทมของคุณ",
                   "id": "PILIH ITEM-MU", "vn": "CHỌN VẬT PHẨM"},
    "free_cocoa": {"en": "FREE COCOA", "my": "KOKO PERCUMA", "th": "โกโก้ฟรี", "id": "KAKAO GRATIS",
                   "vn": "CA CAO MIỄN PHÍ"},
    "watch":      {"en": "watch a video", "my": "tonton video", "th": "ดูวิดีโอ", "id": "tonton video",
                   "vn": "xem video"},
    "buy_200":    {"en": "200 COCOA", "my": "200 KOKO", "th": "โกโก้ 200", "id": "200 KAKAO", "vn": "200 CA CAO"},
    "buy_sub":    {"en": "best value!", "my": "paling berbaloi!", "th": "คุ้มที่สุด!", "id": "paling hemat!",
                   "vn": "đáng giá nhất!"},
    "redeem":     {"en": "REDEEM CODE", "my": "TEBUS KOD", "th": "ใส่รหัส", "id": "TUKAR KODE", "vn": "NHẬP MÃ"},
    "redeem_sub": {"en": "got a gift code?", "my": "ada kod hadiah?", "th": "มีรหัสของขวัญไหม?",
                   "id": "punya kode hadiah?", "vn": "có mã quà tặng?"},
    "new_sticker": {"en": "NEW STICKER!", "my": "PELEKAT BARU!", "th": "สติกเกอร์ใหม่!", "id": "STIKER BARU!",
                    "vn": "NHÃN DÁN MỚI!"},
    "tut1_title": {"en": "TAP TO ATTACK", "my": "KETIK UNTUK SERANG", "th": "แตะเพื่อโจมตี",
                   "id": "KETUK UNTUK MENYERANG", "vn": "CHẠM ĐỂ TẤN CÔNG"},
    "tut1_lines": {
        "en": ["Tap anywhere on the field.", "Your hero's skill hits every", "monster inside the blast!"],
        "my": ["Ketik di mana-mana di padang.", "Kuasa wira anda kena semua", "raksasa dalam letupan!"],
        "th": ["แตะที่ใดก็ได้บนสนาม", "สกิลของฮีโร่จะโจมตี", "มอนสเตอร์ทุกตัวในวงระเบิด!"],
        "id": ["Ketuk di mana saja di arena.", "Jurus pahlawanmu mengenai", "semua monster di ledakan!"],
        "vn": ["Chạm vào bất kỳ đâu trên sân.", "Kỹ năng của anh hùng đánh trúng", "mọi quái vật trong vụ nổ!"],
    },
    "tut2_title": {"en": "GUARD YOUR HOME", "my": "JAGA RUMAH ANDA", "th": "ปกป้องบ้านของคุณ",
                   "id": "JAGA RUMAHMU", "vn": "BẢO VỆ NGÔI NHÀ"},
    "tut2_lines": {
        "en": ["Monsters that reach the house", "hurt you. Beat them to charge", "your SUPER skill!"],
        "my": ["Raksasa yang sampai ke rumah", "mencederakan anda. Kalahkan", "mereka untuk kuasa SUPER!"],
        "th": ["มอนสเตอร์ที่ถึงบ้าน", "จะทำให้คุณเสียพลัง ปราบพวกมัน", "เพื่อชาร์จท่าไม้ตาย!"],
        "id": ["Monster yang sampai di rumah", "melukaimu. Kalahkan mereka", "untuk mengisi jurus SUPER!"],
        "vn": ["Quái vật chạm tới nhà sẽ", "làm bạn mất máu. Hạ chúng", "để nạp TUYỆT CHIÊU!"],
    },
}


def word(key, lang):
    return WORDS[key][lang]
