// The header's language select; the two language names read the same in
// either language.
import { setLanguage, translate, useLanguage, type Language } from "../i18n";

export function LanguageSwitch() {
  const language = useLanguage();
  return (
    <select
      className="language-switch"
      aria-label={translate("界面语言")}
      title={translate("界面语言")}
      value={language}
      onChange={(event) => setLanguage(event.target.value as Language)}
    >
      <option value="en">English</option>
      <option value="zh-CN">中文</option>
    </select>
  );
}
