"""Makes the page: the HTML with the worker's script (the module and the
worker's own code) inside it, so that one file holds everything.

Usage: make_page.py PAGE_TEMPLATE WORKER_JS MODULE_JS OUTPUT
"""
import sys


def main(template_path, worker_path, module_path, output_path):
    with open(template_path, encoding="utf-8") as f:
        page = f.read()
    with open(module_path, encoding="utf-8") as f:
        module = f.read()
    with open(worker_path, encoding="utf-8") as f:
        worker = f.read()
    script = module + "\n" + worker
    # Inside a script element nothing may close it early.
    script = script.replace("</script", "<\\/script").replace("<!--", "<\\!--")
    marker = "/*WORKER_SOURCE*/"
    if page.count(marker) != 1:
        sys.exit("make_page.py: the template must hold " + marker + " once")
    page = page.replace(marker, script)
    with open(output_path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
