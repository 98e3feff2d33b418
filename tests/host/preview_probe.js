// Appended to a copy of a preview page without the page's policy, after a
// line that sets `folder` (the file: URL of the temporary folder). When the
// page has loaded (the page's own load handler has fitted the frames by
// then), it writes on the page what the tests check:
//   data-pictures, data-broken  pictures of the folder shown, and how many
//                               of them failed (no width);
//   data-titles                 every frame's title (a mail script sets one);
//   data-fits                   per frame "height content scroll": the frame's
//                               height, the bottom of its content (margins
//                               included), the height its document scrolls;
//   <pre id="probe-text">       the text a reader sees: the page's, then each
//                               frame's.
window.addEventListener("load", () => {
  // A mail may name an element "documentElement" and shadow the property.
  const rootOf = Object.getOwnPropertyDescriptor(Document.prototype, "documentElement").get;
  let pictures = 0, broken = 0, titles = "", fits = "";
  let text = document.body.innerText;
  for (const frame of document.querySelectorAll("iframe")) {
    const doc = frame.contentDocument;
    titles += "[" + doc.title + "]";
    for (const img of doc.images) {
      if (img.src.startsWith(folder)) {
        pictures++;
        if (img.naturalWidth === 0) broken++;
      }
    }
    const view = doc.defaultView;
    let bottom = doc.body.getBoundingClientRect().bottom;
    for (const element of doc.body.querySelectorAll("*")) {
      bottom = Math.max(bottom, element.getBoundingClientRect().bottom);
    }
    bottom += parseFloat(view.getComputedStyle(doc.body).marginBottom) + view.scrollY;
    fits += frame.clientHeight + " " + Math.ceil(bottom) + " " +
            rootOf.call(doc).scrollHeight + ";";
    text += "\n" + doc.body.innerText;
  }
  document.body.setAttribute("data-pictures", String(pictures));
  document.body.setAttribute("data-broken", String(broken));
  document.body.setAttribute("data-titles", titles);
  document.body.setAttribute("data-fits", fits);
  const out = document.createElement("pre");
  out.id = "probe-text";
  out.textContent = text;
  document.body.appendChild(out);
});
