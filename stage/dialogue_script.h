#pragma once
// The final boss's script and the glyphs the dialogue font is prepared with.
// Included by the units compiled to Shift-JIS only.

inline constexpr const char* kDialogueScript[17] = {
    "",
    "ぼす「たかが豆腐にやられるとは・・・」\n",
    "ぼす「もはやこれまで！！」\n",
    "ぼす「みちづれだ！」\n",
    "ぼす「メ　ガ　ン　テ！！」\n",
    "MPが足りませんでした\n",
    "ボス「ば、ばかな～～～！！？」\n",
    "ボス「ひでぶ！！」\n",
    "偽豆腐「豆腐に手を上げるのは\n　　　　わが信条に反するが、\n　　　　貴様はその中には入らんだろう？」\n",
    "豆腐　「きしょ・・・」\n",
    "豆腐　「・・・・」\n",
    "豆腐　「豆腐」\n",
    "偽豆腐「それは嘘であろう…」\n",
    "豆腐　「何か？悪い？」\n",
    "偽豆腐「いやはや、聞いたとおり目茶苦茶な…」\n",
    "偽豆腐「まぁよかろう。始めるとしようか、\n　　　　海賊の流儀に従ってな！」\n",
    "豆腐　「海賊だったんか！\n　　　　ＯＫ～こてんぱんにしてやるわ！」\n",
};

// Every character of the lines above, the "more" sign and the digits.
inline constexpr const char kDialogueGlyphs[] =
    "ぼす「たかが豆腐にやられるとは・・・」もはやこれまで！！みちづれだメ　ガンテ"
    "MPが足りませんでしたボスば、な～？ひでぶ偽手を上げるのわ信条に反する貴様その中入らんだろう"
    "きしょそ嘘であ…何悪いやはや聞いたとおり目茶苦まぁよかう。始めしうか海賊流儀従って"
    "ったＯＫこてんぱ▽０１２３４５６７８９";
